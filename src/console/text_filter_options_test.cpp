#include "console/text_filter_options.h"

#include <gtest/gtest.h>

namespace lexiweave {
namespace {

using Options = std::vector<std::string>;

TEST(TextFilterOptions, FitTheLinesToLetterAndTheColumnsToA4) {
  const Options margins = {"-o", "page-top=18", "-o", "page-bottom=18"};
  const auto with = [](Options options, const Options& more) {
    options.insert(options.end(), more.begin(), more.end());
    return options;
  };
  const struct {
    PageExtent page;
    Options options;
  } cases[] = {
      {{0, 80}, {}},  // nothing known: the queue's own settings
      {{1, 80}, {"-o", "cpi=12", "-o", "lpi=6"}},
      {{60, 80}, {"-o", "cpi=12", "-o", "lpi=6"}},  // ten inches at six lines
      {{61, 80}, {"-o", "cpi=12", "-o", "lpi=7"}},
      {{116, 80}, {"-o", "cpi=12", "-o", "lpi=12"}},  // the W2 solution page
      {{120, 80}, {"-o", "cpi=12", "-o", "lpi=12"}},
      {{121, 80}, with({"-o", "cpi=12", "-o", "lpi=12"}, margins)},  // quarter-inch margins
      {{126, 80}, with({"-o", "cpi=12", "-o", "lpi=12"}, margins)},
      {{300, 80}, with({"-o", "cpi=12", "-o", "lpi=12"}, margins)},  // on over three sheets
      {{20, 100}, {"-o", "cpi=14", "-o", "lpi=6"}},
      {{20, 30}, {"-o", "cpi=10", "-o", "lpi=6"}},  // never wider than the filter's own
  };
  for (const auto& c : cases)
    EXPECT_EQ(text_filter_options(c.page), c.options) << c.page.lines << " x " << c.page.columns;
}

}  // namespace
}  // namespace lexiweave
