// The size of the sheets that pictures of pages are drawn on: the system's
// paper size as libpaper sees it (PAPERSIZE, then /etc/papersize).
#pragma once

#include <string>

namespace lexiweave {

struct PaperSize {
  std::string name;  // as libpaper names it: "a4", "letter", ...
  double width = 0;  // in points, 72 to the inch
  double height = 0;
};

// The system's paper size.
PaperSize system_paper_size();

}  // namespace lexiweave
