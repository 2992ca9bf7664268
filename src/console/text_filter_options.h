// What `lp` is told about a plain-text page so that the print service's
// text filter, which sets text at 10 characters and 6 lines to the inch,
// puts every copy on one sheet without wrapping a line.
#pragma once

#include <string>
#include <vector>

namespace lexiweave {

// The size of one printed copy of a page.
struct PageExtent {
  int lines = 0;  // 0: not known, so nothing is asked of the filter
  int columns = 0;
};

// The text filter's own options (cpi, lpi and, for the longest pages, the
// top and bottom margins) as `lp` arguments: "-o", "cpi=12", ... Chosen so
// that the lines fit A4's width and Letter's height, the narrower and the
// shorter of the two common papers, at no more than 12 lines to the inch;
// a page with more lines goes on over further sheets. A raw queue ignores
// them.
std::vector<std::string> text_filter_options(const PageExtent& page);

}  // namespace lexiweave
