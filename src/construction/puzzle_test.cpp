/*
 * Tests the construction loop with scripted answers, and the preview and filler on lattices
 * written by hand. Random letters are checked only by their case or by the dots that hide them, so
 * the tests do not depend on the draws.
 */
#include "construction/puzzle.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/step_fixture.h"

namespace lexiweave {
namespace {

using testing::set_words;
using Pass = testing::PassFixture;

TEST(Construction, RepositionBuildsAgainAndAbortEnds) {
  Pass p("R\nY\n", 8, 6);
  set_words(p.state, {"LION", "PUMA"});
  EXPECT_TRUE(construct_puzzle(p.run));
  const std::string text = p.text();
  // The digit 1 appears only in the line for the first word, so counting it counts the passes.
  EXPECT_EQ(std::count(text.begin(), text.end(), '1'), 2) << text;  // two passes
  EXPECT_TRUE(text.ends_with("ABORT - Y\n"));
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 8; ++c) ASSERT_NE(letter_cell(p.state.lattice, r, c), 0);

  Pass abort_pass("a\n", 8, 6);
  set_words(abort_pass.state, {"LION", "PUMA"});
  EXPECT_FALSE(construct_puzzle(abort_pass.run));
  EXPECT_TRUE(abort_pass.text().ends_with("ABORT - a\n"));
}

TEST(Preview, ShowsWordsAmongDotsCentred) {
  for (int width : {4, 40}) {
    Pass p("", width, 4);
    set_words(p.state, {"OWL"});
    write_word(p.state.lattice, "OWL", 1, 0, Direction::E);
    fill_empty_cells(p.run);
    show_preview(p.run);
    // Two columns per cell on 80 columns leave (80 - 2 * width) / 2 = 40 - width blanks, which is
    // none at width 40.
    const std::string margin(static_cast<std::size_t>(40 - width), ' ');
    std::string dots;
    for (int c = 0; c < width; ++c) dots += ". ";
    // "O W L " takes the place of three dots with their blanks, six characters.
    std::string expected = "\n" + margin + dots + "\n" + margin + "O W L " + dots.substr(6) + "\n" +
                           margin + dots + "\n" + margin + dots + "\n";
    EXPECT_EQ(p.text(), expected);
  }
}

TEST(Filler, FillsOnlyEmptyLetterCellsWithLowerCase) {
  Pass p("", 5, 4);
  write_word(p.state.lattice, "BEAR", 0, 0, Direction::SE);
  fill_empty_cells(p.run);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) {
      const auto cell = letter_cell(p.state.lattice, r, c);
      // Going SE from the corner, BEAR lies on the diagonal, so letter r is in row r and column r.
      if (r == c)
        EXPECT_EQ(cell, "BEAR"[r]);
      else
        EXPECT_TRUE(cell >= 'a' && cell <= 'z');
    }
  EXPECT_EQ(p.state.lattice[1][2], 0);  // connectors untouched
  // Odd lattice indices lie between letters: [1][1] joins the B to the E.
  EXPECT_EQ(p.state.lattice[1][1], '\\');
}

}  // namespace
}  // namespace lexiweave
