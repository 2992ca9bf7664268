/*
 * Asks fontconfig for the closest match to the page family, accepts it only when the family name
 * is exactly the same, and loads it as a cairo face. A lookup ends with either a face or a reason
 * for failure. A PageFont owns one reference to its face; moving passes it on.
 */
#include "console/page_font.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <utility>

namespace lexiweave {

PageFont PageFont::find() {
  PageFont font;
  if (FcInit() == FcFalse) {
    font.failure_ = "fontconfig cannot read its configuration";
    return font;
  }
  FcPattern* wanted = FcPatternCreate();
  FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(page_font_family));
  FcPatternAddInteger(wanted, FC_SPACING, FC_MONO);
  // Matching expects a pattern that has been through both substitutions, the configuration's rules
  // first and then the defaults.
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, wanted, &result);
  FcPatternDestroy(wanted);

  // Points into match rather than to a copy, so match is destroyed only after the last use.
  FcChar8* family = nullptr;
  if (match == nullptr || FcPatternGetString(match, FC_FAMILY, 0, &family) != FcResultMatch) {
    font.failure_ = std::string("no font found; the page needs ") + page_font_family +
                    " (Debian: fonts-dejavu-core)";
  } else if (std::strcmp(reinterpret_cast<const char*>(family), page_font_family) != 0) {
    font.failure_ = std::string("the font ") + page_font_family +
                    " is not installed (Debian: fonts-dejavu-core); fontconfig offers only " +
                    reinterpret_cast<const char*>(family);
  } else {
    // Cairo reports failure through an error face, not null, so the status decides.
    cairo_font_face_t* found = cairo_ft_font_face_create_for_pattern(match);
    if (cairo_font_face_status(found) == CAIRO_STATUS_SUCCESS) {
      font.face_ = found;
    } else {
      font.failure_ = std::string("cannot load the font ") + page_font_family + ": " +
                      cairo_status_to_string(cairo_font_face_status(found));
      cairo_font_face_destroy(found);
    }
  }
  if (match != nullptr) FcPatternDestroy(match);
  return font;
}

PageFont::PageFont(PageFont&& other) noexcept
    : face_(std::exchange(other.face_, nullptr)), failure_(std::move(other.failure_)) {}

PageFont& PageFont::operator=(PageFont&& other) noexcept {
  // The face held before goes to other, whose destructor releases it.
  std::swap(face_, other.face_);
  std::swap(failure_, other.failure_);
  return *this;
}

PageFont::~PageFont() {
  if (face_ != nullptr) cairo_font_face_destroy(face_);
}

void release_font_libraries() {
  // Cairo goes first: its cached faces can still hold fontconfig patterns.
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace lexiweave
