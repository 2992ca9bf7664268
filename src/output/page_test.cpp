#include "output/page.h"

#include <gtest/gtest.h>

#include <array>

#include "run/notice.h"

namespace lexiweave {
namespace {

std::string crlf(std::string_view text) { return format_text("%s", text); }

// The title line and the notice, each line centred in 80 columns.
std::string head(std::string_view version, std::string_view directions, std::string_view heading_line) {
  return crlf("                        LEXIWEAVE (TM) " + std::string(version) + "\n" +
              std::string(21, ' ') + "WORD-SEARCH PUZZLES WOVEN FOR PRINTING\n" +
              std::string(20, ' ') + "FIND EVERY WORD OF THE LIST IN THE GRID\n" +
              std::string(directions) + "\n" +
              std::string(18, ' ') + "YOU MAY COPY AND SHARE THE PUZZLES YOU MAKE\n\n" +
              std::string(heading_line) + "\n\n");
}

// The DOG example: width 4, length 2, DOG laid rightward from (0, 0).
RunState dog_puzzle() {
  RunState s;
  s.width = 4;
  s.length = 2;
  s.word_count = 1;
  s.heading.assign("PETS");
  write_word(s.lattice, "DOG", 0, 0, Direction::E);
  letter_cell(s.lattice, 0, 3) = 'q';
  const char* row1 = "xyzw";
  for (int c = 0; c < 4; ++c) letter_cell(s.lattice, 1, c) = static_cast<std::uint8_t>(row1[c]);
  s.entry_list[0].assign("DOG");
  s.display_list[0].assign("EPH");
  return s;
}

TEST(Page, DogPuzzleAndSolutionByteForByte) {
  const RunState s = dog_puzzle();
  const std::string margin(36, ' ');
  const std::string heading_line = std::string(37, ' ') + "PETS";
  const std::string k_directions = std::string(18, ' ') + "WORDS RUN DOWN, ACROSS AND ON THE DIAGONALS";
  const std::string p_directions = std::string(27, ' ') + "WORDS RUN DOWN AND ACROSS";
  EXPECT_EQ(compose_page(s, edition_k(), PageKind::puzzle),
            head("Version 2.4K", k_directions, heading_line) +
                crlf(margin + "D O G Q \n" + margin + "X Y Z W \n" +
                     "\nHere is the word list, decode (if necessary) and find the words in the puzzle.\n\n"
                     "EPH \f"));
  EXPECT_EQ(compose_page(s, edition_p(), PageKind::solution),
            head("Version 2.4P", p_directions, heading_line) +
                crlf(margin + "D-O-G .\n" + margin + "       \n" + margin + ". . . .\n" +
                     "\nHere is the de-coded word list:\n\nDOG \f"));
}

TEST(Page, HeadingIsCentredBy39MinusHalfItsLength) {
  const std::pair<int, int> cases[] = {{11, 34}, {10, 34}, {0, 39}, {79, 0}, {80, 0}, {1, 39}};
  for (const auto& [length, blanks] : cases) {
    RunState s = dog_puzzle();
    s.heading.assign(std::string(static_cast<std::size_t>(length), 'H'));
    const std::string page = compose_page(s, edition_k(), PageKind::puzzle);
    const std::string expected = "\r\n" + std::string(static_cast<std::size_t>(blanks), ' ') +
                                 std::string(static_cast<std::size_t>(length), 'H') + "\r\n\r\n";
    EXPECT_NE(page.find(crlf(notice_block(edition_k())) + expected.substr(2)), std::string::npos) << length;
  }
}

// A heading typed with control bytes: a file and the printer get them as
// typed, the screen as text, starting in the column the file has.
TEST(Page, OnTheScreenTheHeadingIsVisibleTextWhereTheFileHasIt) {
  RunState s = dog_puzzle();
  s.heading.assign("\x1b[1mBIG\x07");
  for (const PageKind kind : {PageKind::puzzle, PageKind::solution}) {
    std::string page = compose_page(s, edition_k(), kind);
    const std::string typed = "\r\n" + std::string(35, ' ') + "\x1b[1mBIG\x07\r\n";
    const std::size_t at = page.find(typed);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(compose_page(s, edition_k(), kind, PageReader::screen),
              page.replace(at, typed.size(), "\r\n" + std::string(35, ' ') + "^[[1mBIG^G\r\n"));
  }
}

TEST(Page, WidestGridRowsAre80Characters) {
  RunState s;
  s.width = 40;
  s.length = 4;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 40; ++c) letter_cell(s.lattice, r, c) = 'k';
  const std::string page = compose_page(s, edition_k(), PageKind::puzzle);
  std::string row;
  for (int c = 0; c < 40; ++c) row += "K ";
  EXPECT_NE(page.find("\r\n" + row + "\r\n" + row + "\r\n"), std::string::npos);
}

TEST(Page, ConnectorRowsOverstrikeCrossedDiagonalsOnly) {
  RunState s;
  s.width = 4;
  s.length = 3;
  write_word(s.lattice, "AB", 0, 0, Direction::SE);
  write_word(s.lattice, "CD", 1, 0, Direction::NE);
  write_word(s.lattice, "EF", 1, 2, Direction::S);
  s.lattice[0][5] = crossed_diagonals;  // in a letter row it stays one byte
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (letter_cell(s.lattice, r, c) == 0) letter_cell(s.lattice, r, c) = 'z';
  const std::string page = compose_page(s, edition_k(), PageKind::solution);
  const std::string margin(36, ' ');
  const std::string grid = margin + "A D .\x8b.\r\n" + margin + " \\\b/     \r\n" + margin + "C B E .\r\n" +
                           margin + "    |  \r\n" + margin + ". . F .\r\n";
  EXPECT_NE(page.find(grid), std::string::npos) << page;
}

// CAT laid along CATS in each direction traces the solution just as CATS
// alone does: one stroke between each two letters, no stray byte.
TEST(Page, WordAlongAPlacedWordPrintsSingleStrokes) {
  struct Case {
    Direction direction;
    int start_row, start_col;
    std::array<const char*, 7> grid;  // the solution grid's lines after the margin
  };
  const Case cases[] = {
      {Direction::S, 0, 0, {"C . . .", "|      ", "A . . .", "|      ", "T . . .", "|      ", "S . . ."}},
      {Direction::SE, 0, 0, {"C . . .", " \\     ", ". A . .", "   \\   ", ". . T .", "     \\ ", ". . . S"}},
      {Direction::E, 0, 0, {"C-A-T-S", "       ", ". . . .", "       ", ". . . .", "       ", ". . . ."}},
      {Direction::NE, 3, 0, {". . . S", "     / ", ". . T .", "   /   ", ". A . .", " /     ", "C . . ."}},
  };
  const std::string margin(36, ' ');
  for (const Case& c : cases) {
    RunState s;
    s.width = 4;
    s.length = 4;
    write_word(s.lattice, "CATS", c.start_row, c.start_col, c.direction);
    write_word(s.lattice, "CAT", c.start_row, c.start_col, c.direction);
    for (int r = 0; r < 4; ++r)
      for (int col = 0; col < 4; ++col)
        if (letter_cell(s.lattice, r, col) == 0) letter_cell(s.lattice, r, col) = 'q';
    std::string grid = "\r\n\r\n";
    for (const char* line : c.grid) grid += margin + line + "\r\n";
    EXPECT_NE(compose_page(s, edition_k(), PageKind::solution).find(grid + "\r\n"), std::string::npos)
        << info(c.direction).label;
  }
}

// What the printer is told about a page: its lines up to the form feed.
TEST(Page, ExtentCountsTheLinesBeforeTheFormFeed) {
  RunState s;
  s.page_columns = 80;
  const std::pair<const char*, int> cases[] = {
      {"A\r\nB\f", 2}, {"A\r\n\r\n\f", 2}, {"\f", 0}, {"A", 1}, {"A\r\nB \f", 2}};
  for (const auto& [page, lines] : cases) {
    EXPECT_EQ(page_extent(page, s).lines, lines) << page;
    EXPECT_EQ(page_extent(page, s).columns, 80);
  }
  const std::string dog = compose_page(dog_puzzle(), edition_k(), PageKind::solution);
  // The title, 4 notices, a blank, the heading, a blank, 3 grid lines, a
  // blank, the introduction, a blank and the word.
  EXPECT_EQ(page_extent(dog, s).lines, 15);
}

TEST(Page, WordListWrapsAt78AndPassesOverEmptySlots) {
  RunState s = dog_puzzle();
  s.word_count = 9;
  for (int i = 0; i < 8; ++i) s.display_list[i].assign(std::string(10, static_cast<char>('A' + i)));
  s.display_list[8].clear();
  const std::string page = compose_page(s, edition_k(), PageKind::puzzle);
  std::string first_line;
  for (int i = 0; i < 7; ++i) first_line += std::string(10, static_cast<char>('A' + i)) + " ";
  EXPECT_TRUE(page.ends_with("puzzle.\r\n\r\n" + first_line + "\r\n\r\nHHHHHHHHHH \f")) << page;

  // A line filled to 79 followed by an empty last slot ends with two line ends.
  s.word_count = 2;
  s.display_list[0].assign(std::string(40, 'A'));
  s.display_list[1].clear();
  s.entry_list[0].assign(std::string(38, 'B'));
  s.entry_list[1].clear();
  s.word_count = 3;
  s.display_list[1].assign(std::string(37, 'C'));
  s.display_list[2].clear();
  EXPECT_TRUE(compose_page(s, edition_k(), PageKind::puzzle)
                  .ends_with(std::string(40, 'A') + " " + std::string(37, 'C') + " \r\n\r\n\f"));

  // Every slot empty: the introduction is followed by the form feed.
  for (auto& w : s.entry_list) w.clear();
  EXPECT_TRUE(compose_page(s, edition_k(), PageKind::solution).ends_with("list:\r\n\r\n\f"));
}

}  // namespace
}  // namespace lexiweave
