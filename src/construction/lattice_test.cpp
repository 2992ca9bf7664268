/*
 * Checks which lattice cells write_word fills, in puzzles small enough to work out by hand. Each
 * test starts from a zeroed lattice, writes words whose strokes stand alone, overlap or cross, and
 * compares cells at doubled coordinates; counting the nonzero cells also shows that nothing else
 * was written.
 */
#include "construction/lattice.h"

#include <gtest/gtest.h>

namespace lexiweave {
namespace {

int nonzero_cells(const LetterLattice& lattice) {
  int count = 0;
  for (const auto& row : lattice)
    for (auto cell : row) count += cell != 0;
  return count;
}

TEST(Lattice, DownwardWordFillsLettersAndVerticalConnectors) {
  LetterLattice lattice{};
  write_word(lattice, "HORSE", 1, 2, Direction::S);
  const char* letters = "HORSE";
  // Puzzle cell (1, 2) is lattice cell [2][4], so the letters take rows 2 to 10 by twos and the
  // connectors the odd rows between.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(lattice[2 + 2 * k][4], letters[k]);
  for (int row : {3, 5, 7, 9}) EXPECT_EQ(lattice[row][4], 124);
  // Five letters and four connectors; a higher count would mean a stray write.
  EXPECT_EQ(nonzero_cells(lattice), 9);
}

TEST(Lattice, OneLetterWordTouchesNoConnector) {
  LetterLattice lattice{};
  write_word(lattice, "A", 3, 3, Direction::NE);
  EXPECT_EQ(lattice[6][6], 'A');
  EXPECT_EQ(nonzero_cells(lattice), 1);
}

TEST(Lattice, CrossingDiagonalsAddUpTo139) {
  LetterLattice lattice{};
  write_word(lattice, "AB", 0, 0, Direction::SE);
  // CD climbs from puzzle cell (1, 0) to (0, 1), so its stroke meets that of AB in [1][1]: 92 + 47
  // = 139.
  write_word(lattice, "CD", 1, 0, Direction::NE);
  EXPECT_EQ(lattice[1][1], crossed_diagonals);
  EXPECT_EQ(crossed_diagonals, 139);
}

// A word lying along a placed word of the same stroke (CAT inside CATS,
// or the word itself again) leaves every shared connector with one glyph,
// in each direction; a diagonal through a cross leaves the cross.
TEST(Lattice, WordAlongAPlacedWordAddsNoSecondStroke) {
  struct Case {
    Direction direction;
    int start_row, start_col;  // of both words
    std::uint8_t glyph;
  };
  // Each start leaves room for four letters in its direction: NE from (4, 0) ends at (1, 3).
  const Case cases[] = {
      {Direction::S, 0, 1, 124}, {Direction::SE, 0, 0, 92}, {Direction::E, 2, 0, 45},
      {Direction::NE, 4, 0, 47}, {Direction::N, 4, 1, 124}, {Direction::NW, 4, 4, 92},
      {Direction::W, 2, 4, 45},  {Direction::SW, 0, 4, 47},
  };
  for (const Case& c : cases) {
    LetterLattice lattice{};
    write_word(lattice, "CATS", c.start_row, c.start_col, c.direction);
    const LetterLattice after_first = lattice;
    // CAT retraces the first two connectors of CATS, and the second CATS all three.
    write_word(lattice, "CAT", c.start_row, c.start_col, c.direction);
    EXPECT_EQ(lattice, after_first) << info(c.direction).label;
    write_word(lattice, "CATS", c.start_row, c.start_col, c.direction);
    EXPECT_EQ(lattice, after_first) << info(c.direction).label;
    const DirectionInfo& step = info(c.direction);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(lattice[2 * (c.start_row + k * step.row_step) + step.row_step]
                       [2 * (c.start_col + k * step.col_step) + step.col_step],
                c.glyph)
          << step.label << k;
  }
}

TEST(Lattice, DiagonalAlongACrossLeavesTheCross) {
  for (Direction along : {Direction::SE, Direction::NE, Direction::NW, Direction::SW}) {
    LetterLattice lattice{};
    write_word(lattice, "AB", 0, 0, Direction::SE);
    write_word(lattice, "CD", 1, 0, Direction::NE);
    // The start is the corner of the two-by-two block from which the direction runs through
    // [1][1], such as (1, 1) for NW. XY replaces two corner letters, so only the connector is
    // compared.
    const int row = along == Direction::SE || along == Direction::SW ? 0 : 1;
    const int col = along == Direction::SE || along == Direction::NE ? 0 : 1;
    write_word(lattice, "XY", row, col, along);
    EXPECT_EQ(lattice[1][1], crossed_diagonals) << info(along).label;
  }
}

TEST(Lattice, WidestPuzzleLeavesTheLastColumnsEmpty) {
  LetterLattice lattice{};
  const std::string forty(40, 'Q');
  // Forty letters end at lattice column 2 * 39 = 78, and no connector follows the last one; row 40
  // lands on lattice row 80, the last.
  for (int r = 0; r < 41; ++r) write_word(lattice, forty, r, 0, Direction::E);
  for (const auto& row : lattice) {
    EXPECT_EQ(row[79], 0);
    EXPECT_EQ(row[80], 0);
  }
  clear_lattice(lattice);
  EXPECT_EQ(nonzero_cells(lattice), 0);
}

}  // namespace
}  // namespace lexiweave
