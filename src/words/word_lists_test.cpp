#include "words/word_lists.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/step_fixture.h"

namespace lexiweave {
namespace {

void set_words(RunState& s, const std::vector<std::string>& words) {
  s.word_count = static_cast<std::int16_t>(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    s.placement_list[i].assign(words[i]);
    s.entry_list[i].assign(words[i]);
    s.display_list[i].assign(words[i]);
  }
}

std::vector<std::string> placement_order(const RunState& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.word_count; ++i) out.emplace_back(s.placement_list[i].text());
  return out;
}

TEST(LengthSort, WorkedOrders) {
  using V = std::vector<std::string>;
  const std::pair<V, V> cases[] = {
      {{"CAT", "HORSE", "DOG", "MOUSE"}, {"HORSE", "MOUSE", "DOG", "CAT"}},
      {{"OX", "CAT", "DOG", "EMU", "HORSE"}, {"HORSE", "DOG", "EMU", "CAT", "OX"}},
      {{"AB", "CD", "EFG", "HI", "JKL"}, {"EFG", "JKL", "AB", "HI", "CD"}},
      {{"ANT", "BEE", "COW", "DOG"}, {"ANT", "BEE", "COW", "DOG"}},
      {{"ONE"}, {"ONE"}},
  };
  for (const auto& [entry, sorted] : cases) {
    RunState s;
    set_words(s, entry);
    sort_placement_list(s);
    EXPECT_EQ(placement_order(s), sorted);
    EXPECT_EQ(s.entry_list[0].text(), entry[0]) << "the entry list keeps its order";
  }
}

TEST(NumberedList, WrapsBeforeColumn79) {
  testing::StepFixture f("");
  set_words(f.state, std::vector<std::string>(12, "ABCDEFGHIJ"));
  for (int i = 0; i < 12; ++i) f.state.placement_list[i].assign(std::string(10, static_cast<char>('A' + i)));
  show_word_list(f.run);
  std::string expected = "\nHere is your word list:\n";
  for (int i = 0; i < 12; ++i) {
    if (i == 6 || i == 11) expected += "\n";
    expected += std::to_string(i + 1) + " " + std::string(10, static_cast<char>('A' + i)) + " ";
  }
  EXPECT_EQ(f.text(), expected);
}

TEST(NumberedList, NoWordsShowsTheHeadingAlone) {
  testing::StepFixture f("");
  show_word_list(f.run);
  EXPECT_EQ(f.screen.bytes(), "\r\nHere is your word list:\r\n");
}

TEST(LeadingX, OnlyTheEntryListDecidesAndTheDisplayWordLosesItsFirstLetter) {
  RunState s;
  set_words(s, {"XYLOPHONE", "X", "XX", "TAXI", "CAT"});
  s.display_list[0].assign("QWERTYUIO");  // an enciphered XYLOPHONE
  s.entry_list[4].clear();                // dropped during construction
  s.display_list[4].clear();
  strip_leading_x(s);
  const char* entry[] = {"YLOPHONE", "", "X", "TAXI", ""};
  const char* display[] = {"WERTYUIO", "", "X", "TAXI", ""};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s.entry_list[i].text(), entry[i]) << i;
    EXPECT_EQ(s.display_list[i].text(), display[i]) << i;
  }
  EXPECT_EQ(s.placement_list[0].text(), "XYLOPHONE");
}

}  // namespace
}  // namespace lexiweave
