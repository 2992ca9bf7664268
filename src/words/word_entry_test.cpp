#include "words/word_entry.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/answers.h"
#include "support/step_fixture.h"

namespace lexiweave {
namespace {

using testing::answer_lines;
using testing::StepFixture;

struct Entry {
  explicit Entry(const std::string& script, int count = 5, int max_length = 8) : f(script) {
    f.state.word_count = static_cast<std::int16_t>(count);
    f.state.max_word_length = static_cast<std::int16_t>(max_length);
  }
  // Returns the exit status when the run ended inside, else -1.
  int enter(int first, int end) {
    try {
      enter_words(f.run, static_cast<std::int16_t>(first), static_cast<std::int16_t>(end));
    } catch (const ProgramEnd& e) {
      return e.status;
    }
    return -1;
  }
  std::vector<std::string> words() const {
    std::vector<std::string> out;
    for (int i = 0; i < f.state.word_count; ++i) {
      EXPECT_EQ(f.state.placement_list[i].text(), f.state.entry_list[i].text());
      out.emplace_back(f.state.placement_list[i].text());
    }
    return out;
  }
  StepFixture f;
};

using V = std::vector<std::string>;

TEST(WordEntry, PurgesToCapitalLetters) {
  EXPECT_EQ(purge_word("Hello!"), "HELLO");
  EXPECT_EQ(purge_word("ice cream"), "ICECREAM");
  EXPECT_EQ(purge_word("123"), "");
  EXPECT_EQ(purge_word("caf\xc3\xa9-z"), "CAFZ");
}

TEST(WordEntry, RefusalsAndTheirMessages) {
  Entry e(answer_lines({"", "123", "- ", "ice cream", "Hello!", "hello", "he llo", "dog"}), 2);
  EXPECT_EQ(e.enter(0, 2), -1);
  EXPECT_EQ(e.f.text(),
            "1 \n"
            "INPUT ERROR; REDO\n"
            "1 123\n --\n"
            "INPUT ERROR; REDO\n"
            "1 - \n --\n"
            "INPUT ERROR; REDO\n"
            "1 ice cream\n -ICECREAM-\n"
            "THAT'S TOO LONG, I'M AFRAID.  TRY ANOTHER ONE!\n"
            "1 Hello!\n -HELLO-\n"
            "2 hello\n -HELLO-\n"
            "YOU ENTERED THAT ONE ALREADY.  TRY ANOTHER!\n"
            "2 he llo\n -HELLO-\n"
            "YOU ENTERED THAT ONE ALREADY.  TRY ANOTHER!\n"
            "2 dog\n -DOG-\n"
            "THAT'S IT...2 WORDS.\n");
  EXPECT_EQ(e.words(), (V{"HELLO", "DOG"}));
}

TEST(WordEntry, RedoGoesBackOneWordEachTime) {
  Entry e(answer_lines({"ant", "bee", "cow", "-", "-", "bee", "ant", "cow", "dog", "emu"}));
  e.enter(0, 5);
  const std::string text = e.f.text();
  EXPECT_NE(text.find("4 -\nREDO COW . . .\n3 -\nREDO BEE . . .\n2 bee\n -BEE-\n3 ant\n -ANT-\n"
                      "YOU ENTERED THAT ONE ALREADY.  TRY ANOTHER!\n3 cow\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(e.words(), (V{"ANT", "BEE", "COW", "DOG", "EMU"}));
}

TEST(WordEntry, RedoAtWordOneAsksWordOneAgain) {
  Entry e(answer_lines({"-", "ant", "bee"}), 2);
  e.enter(0, 2);
  EXPECT_EQ(e.f.text(), "1 -\n1 ant\n -ANT-\n2 bee\n -BEE-\nTHAT'S IT...2 WORDS.\n");
}

TEST(WordEntry, StopLineEndsTheListWithoutClosingLine) {
  {
    Entry e(answer_lines({"."}));
    e.enter(0, 5);
    EXPECT_EQ(e.f.state.word_count, 0);
    EXPECT_EQ(e.f.text(), "1 .\n");
  }
  Entry e(answer_lines({"a", "b", "c", "d", "e", "."}), 10);
  e.enter(0, 10);
  EXPECT_EQ(e.f.state.word_count, 5);
  EXPECT_EQ(e.f.text().find("THAT'S IT"), std::string::npos);
}

TEST(WordEntry, CorrectionComparesOnlyEarlierWordsAndPrintsNoClosingLine) {
  Entry e(answer_lines({"ant", "bee", "cow", "dog", "emu", "dog", "ant", "emu"}));
  e.enter(0, 5);
  e.enter(1, 2);  // word 2 becomes DOG, as word 4 already is
  e.enter(2, 3);  // word 3: ANT is word 1, EMU comes later and is taken
  EXPECT_EQ(e.words(), (V{"ANT", "DOG", "EMU", "DOG", "EMU"}));
  const std::string text = e.f.text();
  EXPECT_EQ(text.rfind("THAT'S IT"), text.find("THAT'S IT"));
}

TEST(WordEntry, RedoInACorrectionAsksTheWordBeforeAgainFirst) {
  Entry e(answer_lines({"ant", "bee", "cow", "-", "bat", "cat"}), 3);
  e.enter(0, 3);
  e.enter(2, 3);
  EXPECT_EQ(e.words(), (V{"ANT", "BAT", "CAT"}));
  EXPECT_NE(e.f.text().find("3 -\nREDO BEE . . .\n2 bat\n -BAT-\n3 cat\n -CAT-\n"), std::string::npos);
}

TEST(WordEntry, StopLineInACorrectionDropsThatWordAndTheRest) {
  Entry e(answer_lines({"ant", "bee", "cow", "dog", "emu", "."}));
  e.enter(0, 5);
  e.enter(2, 3);
  EXPECT_EQ(e.f.state.word_count, 2);
}

TEST(WordEntry, RefusedAnswerAtTheEndOfInputEndsTheRun) {
  for (const char* script : {"", "toolongword\n", "ant\nant\n", "ant\n123"}) {
    Entry e(script, 3);
    EXPECT_EQ(e.enter(0, 3), 1) << script;
    EXPECT_TRUE(e.f.text().ends_with("REDO\n\nTHE INPUT HAS ENDED; NO PUZZLE WAS MADE.\n") ||
                e.f.text().ends_with("!\n\nTHE INPUT HAS ENDED; NO PUZZLE WAS MADE.\n"))
        << e.f.text();
  }
}

}  // namespace
}  // namespace lexiweave
