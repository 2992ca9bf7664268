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
  for (int k = 0; k < 5; ++k) EXPECT_EQ(lattice[2 + 2 * k][4], letters[k]);
  for (int row : {3, 5, 7, 9}) EXPECT_EQ(lattice[row][4], 124);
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
  write_word(lattice, "CD", 1, 0, Direction::NE);
  EXPECT_EQ(lattice[1][1], crossed_diagonals);
  EXPECT_EQ(crossed_diagonals, 139);
}

TEST(Lattice, SameWordAlongItselfDoublesTheGlyph) {
  LetterLattice lattice{};
  write_word(lattice, "CAT", 2, 1, Direction::E);
  write_word(lattice, "CAT", 2, 1, Direction::E);
  EXPECT_EQ(lattice[4][2], 'C');
  EXPECT_EQ(lattice[4][3], 90);
  EXPECT_EQ(lattice[4][5], 90);
  EXPECT_EQ(lattice[4][6], 'T');
}

TEST(Lattice, WidestPuzzleLeavesTheLastColumnsEmpty) {
  LetterLattice lattice{};
  const std::string forty(40, 'Q');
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
