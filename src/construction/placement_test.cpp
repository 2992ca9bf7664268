/*
 * Tests the placement steps singly and in sequence, on small grids whose results can be worked out
 * by hand. Pass runs a step against a scripted console and a seeded random source, and the tests
 * then compare the trace, the lists and the lattice. Where the outcome depends on chance, a test
 * either accepts each permitted result over many seeds or replays the draws beforehand to predict
 * the trace.
 */
#include "construction/placement.h"

#include <gtest/gtest.h>

#include "support/step_fixture.h"

namespace lexiweave {
namespace {

using testing::set_words;

struct Pass : testing::PassFixture {
  using PassFixture::PassFixture;

  // The steps of a pass, each on the letters the lattice holds now.
  void place_first() {
    // The sets are rebuilt from the lattice before each step, so a step sees what the lattice
    // holds even if a test has written to it directly.
    cells = LetterCells::of(state);
    place_first_word(run, cells);
  }
  Placement place(int slot) {
    cells = LetterCells::of(state);
    return place_word(run, slot, cells);
  }

  LetterCells cells;
};

TEST(FirstWord, IsCentred) {
  RunState s;
  s.width = 12;
  s.length = 10;
  // For S the row is (10 - 7) / 2 = 1 and the column 12 / 2 = 6; for E the row is 10 / 2 = 5 and
  // the column (12 - 7) / 2 = 2.
  const std::pair<Direction, CellPosition> cases[] = {
      {Direction::SE, {1, 2}}, {Direction::NE, {8, 2}}, {Direction::S, {1, 6}}, {Direction::E, {5, 2}}};
  for (const auto& [d, start] : cases) {
    const CellPosition got = centred_start(s, 8, d);
    EXPECT_EQ(got.row, start.row);
    EXPECT_EQ(got.col, start.col);
  }
}

TEST(FirstWord, LiesDiagonallyInKAndStraightInP) {
  for (const Edition* ed : {&edition_k(), &edition_p()}) {
    for (int seed = 1; seed < 200; ++seed) {
      Pass p("", 12, 10, *ed);
      seed_random(p.random, static_cast<std::int16_t>(seed));
      set_words(p.state, {"ELEPHANT"});
      p.place_first();
      const std::string trace = p.text();
      // Direction labels are three characters wide, so the one-letter directions end in two
      // blanks.
      if (ed == &edition_k())
        ASSERT_TRUE(trace == "1 ELEPHANT SE " || trace == "1 ELEPHANT NE ") << trace;
      else
        ASSERT_TRUE(trace == "1 ELEPHANT S  " || trace == "1 ELEPHANT E  ") << trace;
    }
  }
}

TEST(FirstWord, NoWordAtAllWritesNothing) {
  Pass p("", 6, 6);
  p.state.word_count = 0;
  p.state.placement_list[0].assign("STALE");  // left by a correction
  EXPECT_TRUE(place_all_words(p.run));
  // The two blanks after the 1 surround the empty word.
  EXPECT_TRUE(p.text() == "1  SE " || p.text() == "1  NE ") << p.text();
  for (const auto& row : p.state.lattice)
    for (auto cell : row) ASSERT_EQ(cell, 0);
}

TEST(RandomPlacement, StartIsPulledBackInside) {
  RunState s;
  s.width = 10;
  s.length = 8;
  // Six letters from column 8 would end at column 13; the last column is 9, so the start moves
  // back 4.
  CellPosition got = pulled_back_start(s, 6, Direction::E, {3, 8});
  EXPECT_EQ(got.col, 4);
  EXPECT_EQ(got.row, 3);
  // NE leaves the grid on both axes: the end column 13 costs 4 columns, and the end row -3 costs 3
  // rows.
  got = pulled_back_start(s, 5, Direction::NE, {1, 9});
  EXPECT_EQ(got.col, 5);
  EXPECT_EQ(got.row, 4);
}

TEST(WordFits, EmptyOrEqualLettersOnly) {
  RunState s;
  s.width = 8;
  s.length = 8;
  write_word(s.lattice, "HORSE", 0, 0, Direction::E);
  EXPECT_TRUE(word_fits(s, "HORSE", 0, 0, Direction::E));  // wholly along itself
  // HORSE has S in column 3 and E in column 4, so SEAL shares both and puts A and L on empty
  // cells. One column to the left its S would fall on R.
  EXPECT_TRUE(word_fits(s, "SEAL", 0, 3, Direction::E));
  EXPECT_FALSE(word_fits(s, "SEAL", 0, 2, Direction::E));
  EXPECT_TRUE(word_fits(s, "OWL", 0, 1, Direction::S));
}

// The draws a further word makes before its search, replayed.
struct WordDraws {
  int anchor;
  int row;
};
// The source is taken by value, so looking ahead does not advance the run's own draws. The order
// must match place_word: anchor first, then preference row.
WordDraws replay(RandomSource copy, int n) {
  const int anchor = random_upto(copy, n) - 1;
  return {anchor, random_upto(copy, preference_rows) - 1};
}

TEST(OverlapSearch, WordWithNoSharedLetterTriesEveryDirectionAndLetter) {
  Pass p("", 12, 10);
  set_words(p.state, {"TIGER", "COW"});
  p.place_first();
  const WordDraws draws = replay(p.random, 3);
  // Marks where the trace of the second word begins, after that of TIGER.
  const std::size_t before = p.screen.bytes().size();
  EXPECT_EQ(p.place(2), Placement::placed);
  std::string expected = "\r\n2 COW";
  for (int i = 0; i < 4; ++i) {
    expected += " ";
    expected += info(edition_k().preference_table[draws.row][i]).label;
    // The anchor letter wraps round the word: starting at 2, each direction prints W, C, O.
    for (int k = 0; k < 3; ++k) expected += "COW"[(draws.anchor + k) % 3];
  }
  const std::string trace = p.screen.bytes().substr(before);
  ASSERT_EQ(trace.substr(0, expected.size()), expected);
  // After the failed search, only the label of the random placement that succeeded may follow.
  const std::string rest = trace.substr(expected.size());
  EXPECT_TRUE(rest == " S  " || rest == " SE " || rest == " E  " || rest == " NE ") << rest;
}

TEST(OverlapSearch, CrossesOnASharedLetter) {
  for (int seed = 1; seed < 100; ++seed) {
    Pass p("", 12, 10);
    seed_random(p.random, static_cast<std::int16_t>(seed));
    set_words(p.state, {"TIGER", "EAGLE"});
    p.place_first();
    const WordDraws draws = replay(p.random, 5);
    ASSERT_EQ(p.place(2), Placement::placed);
    // One of the shared letters G and E lies on TIGER: the search always finds
    // a crossing in its first direction unless the word would leave the grid.
    const std::string trace = p.text();
    // The first line break in the trace must be the one that opens slot 2, so TIGER printed a
    // single line.
    ASSERT_EQ(trace.find("\n2 EAGLE "), trace.find('\n')) << trace;
    // Skips the six characters of "EAGLE " to reach the first direction label, which must be the
    // head of the predicted preference row.
    ASSERT_EQ(trace.substr(trace.find("EAGLE ") + 6, 3),
              info(edition_k().preference_table[draws.row][0]).label);
  }
}

TEST(PlaceWord, EmptySlotIsPassedOverWithoutDrawsOrTrace) {
  Pass p("", 12, 10);
  set_words(p.state, {"TIGER", "COW"});
  p.state.placement_list[1].clear();
  const RandomSource before = p.random;
  EXPECT_EQ(p.place(2), Placement::placed);
  // An unchanged generator state shows that no number was drawn.
  EXPECT_EQ(p.random.state, before.state);
  EXPECT_EQ(p.screen.bytes(), "");
}

TEST(CantFit, NoDropsTheWordFromAllThreeListsAndYesStartsOver) {
  // Two crossing full-width words leave no room for a third long one.
  for (const char* answer : {"N", "y"}) {
    Pass p(std::string(answer) + "\n", 4, 4);
    // No two words share a letter, so none can cross and each needs four cells of its own. The 16
    // cells hold at most four words, so a word must fail by slot 5.
    set_words(p.state, {"ABCD", "EFGH", "IJKL", "MNOP", "QRST", "UVWX"});
    Placement last = Placement::placed;
    int slot = 1;
    p.place_first();
    while (last == Placement::placed && ++slot <= 6) last = p.place(slot);
    ASSERT_LE(slot, 6) << "expected a word that fits nowhere";
    // Recovers the word from its slot: slot 3 starts at offset 8 and gives IJKL.
    const std::string word = std::string("ABCDEFGHIJKLMNOPQRSTUVWX").substr(4 * (slot - 1), 4);
    EXPECT_TRUE(p.text().ends_with("\nCOULDN'T FIT " + word +
                                   " IN THE PUZZLE. DO YOU WANT ME TO START OVER? " + answer + "\n"))
        << p.text();
    if (answer[0] == 'N') {
      EXPECT_EQ(last, Placement::dropped);
      EXPECT_TRUE(p.state.placement_list[slot - 1].empty());
      EXPECT_TRUE(p.state.entry_list[slot - 1].empty());
      EXPECT_TRUE(p.state.display_list[slot - 1].empty());
      // The count still covers the emptied slot, so later slots keep their places.
      EXPECT_EQ(p.state.word_count, 6);
    } else {
      EXPECT_EQ(last, Placement::start_over);
      // Starting over keeps the word, so that the next pass can try it again.
      EXPECT_EQ(p.state.placement_list[slot - 1].text(), word);
    }
  }
}

TEST(DropWord, MatchesTheEntryListByTextAndTheDisplayListBySlot) {
  RunState s;
  set_words(s, {"LION", "TIGER", "PUMA", "LYNX", "OCELOT", "SERVAL"});
  s.display_list[3].assign("QWER");
  // The placement list now differs in order from the other two, so clearing entry 5 instead of
  // looking for LION would remove OCELOT.
  std::swap(s.placement_list[0], s.placement_list[4]);  // sorted: OCELOT first
  drop_word(s, 5);                                      // slot 5 now holds LION
  EXPECT_TRUE(s.placement_list[4].empty());
  EXPECT_TRUE(s.entry_list[0].empty());
  EXPECT_TRUE(s.display_list[0].empty());
  EXPECT_EQ(s.entry_list[4].text(), "OCELOT");
  drop_word(s, 4);  // LYNX, enciphered in the display list
  // The display text QWER does not match LYNX, so it can only be found through the index of LYNX
  // in the entry list.
  EXPECT_TRUE(s.display_list[3].empty());
  EXPECT_EQ(s.word_count, 6);
}

}  // namespace
}  // namespace lexiweave
