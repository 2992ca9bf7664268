/*
 * Looks a paper up by name in libpaper and returns its name and size, with fallbacks so that there
 * is always an answer.
 */
#include "support/paper_sizes.h"

#include <paper.h>

namespace lexiweave::testing {

PaperSize paper_size_named(const std::string& name) {
  // libpaper's tables live between paperinit and paperdone.
  paperinit();
  const struct paper* paper = paperinfo(name.c_str());
  if (paper == nullptr) paper = paperinfo(defaultpapername());
  // Sizes are in points: 210 mm / 25.4 * 72 = 595.276.
  const PaperSize size = paper != nullptr
                             ? PaperSize{papername(paper), paperpswidth(paper), paperpsheight(paper)}
                             : PaperSize{"a4", 595.276, 841.89};
  paperdone();
  return size;
}

}  // namespace lexiweave::testing
