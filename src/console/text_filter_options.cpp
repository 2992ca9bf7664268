#include "console/text_filter_options.h"

#include <algorithm>

namespace lexiweave {

namespace {

// In points (72 to the inch).
constexpr double a4_width = 595;
constexpr double letter_height = 792;
// Most printer descriptions leave up to half an inch at the sides and at
// the top and bottom; the text filter takes its margins from them. Where
// half an inch top and bottom leaves too little room, the filter is given
// a quarter inch instead, which nearly every printer can print to.
constexpr double side_margin_room = 36;
constexpr double usual_margin = 36;
constexpr double narrow_margin = 18;
constexpr int least_cpi = 10;  // the filter's own
constexpr int least_lpi = 6;
constexpr int most_lpi = 12;

// The least whole number of units to the inch that fits count units into
// room points. Whole numbers keep the filter's own rounding of the lines
// and columns per sheet exact.
int per_inch(int count, double room) {
  const double needed = count * 72.0 / room;
  int n = static_cast<int>(needed);
  if (n < needed) ++n;
  return n;
}

}  // namespace

std::vector<std::string> text_filter_options(const PageExtent& page) {
  if (page.lines <= 0 || page.columns <= 0) return {};
  const int cpi = std::max(least_cpi, per_inch(page.columns, a4_width - 2 * side_margin_room));
  std::vector<std::string> options = {"-o", "cpi=" + std::to_string(cpi)};
  double margin = usual_margin;
  if (per_inch(page.lines, letter_height - 2 * usual_margin) > most_lpi) margin = narrow_margin;
  const int lpi = std::clamp(per_inch(page.lines, letter_height - 2 * margin), least_lpi, most_lpi);
  options.insert(options.end(), {"-o", "lpi=" + std::to_string(lpi)});
  if (margin != usual_margin) {
    const std::string points = std::to_string(static_cast<int>(margin));
    options.insert(options.end(), {"-o", "page-top=" + points, "-o", "page-bottom=" + points});
  }
  return options;
}

}  // namespace lexiweave
