/*
 * Looks up the system's paper name in libpaper's table, falling back to the library's default
 * paper and then to fixed A4 measures.
 */
#include "console/paper_size.h"

#include <paper.h>

#include <cstdlib>
#include <memory>

namespace lexiweave {

namespace {

// libpaper's tables live between paperinit and paperdone.
struct PaperLibrary {
  PaperLibrary() { paperinit(); }
  ~PaperLibrary() { paperdone(); }
  PaperLibrary(const PaperLibrary&) = delete;
  PaperLibrary& operator=(const PaperLibrary&) = delete;
};

PaperSize size_of(const struct paper* paper) {
  return {papername(paper), paperpswidth(paper), paperpsheight(paper)};
}

PaperSize known_or_default(const char* name) {
  if (const struct paper* paper = name != nullptr ? paperinfo(name) : nullptr) return size_of(paper);
  if (const struct paper* paper = paperinfo(defaultpapername())) return size_of(paper);
  // A4 is 210 by 297 mm: 210 / 25.4 * 72 = 595.276 points.
  return {"a4", 595.276, 841.89};  // a libpaper without its own table
}

}  // namespace

PaperSize system_paper_size() {
  // Declared first, so paperdone runs last, after the result has its own copy of the name.
  const PaperLibrary library;
  const std::unique_ptr<char, decltype(&std::free)> name(systempapername(), &std::free);
  return known_or_default(name.get());
}

}  // namespace lexiweave
