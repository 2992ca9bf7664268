// The font that pictures of pages are drawn in: DejaVu Sans Mono, found
// with fontconfig. Only that family will do: the grid's strokes and
// overstrikes need a monospace font whose every glyph fills one cell, and a
// stand-in that fontconfig offers for a missing font need not be one.
#pragma once

#include <cairo.h>

#include <string>

namespace lexiweave {

inline constexpr const char* page_font_family = "DejaVu Sans Mono";

class PageFont {
 public:
  // Looks the font up; failure() says why when it is not there.
  static PageFont find();

  PageFont(PageFont&& other) noexcept;
  PageFont& operator=(PageFont&& other) noexcept;
  ~PageFont();

  // Null when the font was not found.
  cairo_font_face_t* face() const { return face_; }
  const std::string& failure() const { return failure_; }

 private:
  PageFont() = default;
  cairo_font_face_t* face_ = nullptr;
  std::string failure_;
};

// Gives back what fontconfig and cairo keep for the whole process, so that
// a leak check at exit sees nothing left. Every PageFont and every other
// cairo object must be gone by then; called once, at the end of main.
void release_font_libraries();

}  // namespace lexiweave
