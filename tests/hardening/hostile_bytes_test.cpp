// Bytes that no keyboard sends: NUL, 128 to 255, escape sequences, lines
// of 100,000 bytes, CR and CR LF line ends. None of them may change what an
// answer means beyond the rules of redirected input, nor the layout of a
// page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/answers.h"
#include "support/in_process_run.h"
#include "support/run_invariants.h"

namespace lexiweave {
namespace {

using testing::RunResult;
using testing::run_bounded;

using Answers = std::vector<std::string>;

// Both pages to files, both printed: every destination is in play.
const Answers base = {"",  "12", "10", "3", "ANIMALS", "tiger", "horse", "cat", "N", "Y", "Y",
                      "Y", "puzzle.txt", "1", "Y", "solution.txt", "2"};
constexpr std::size_t heading_line = 4;
constexpr std::size_t first_word_line = 5;
constexpr std::size_t number_lines[] = {1, 2, 3, 13, 16};
constexpr std::size_t key_lines[] = {0, 8, 9, 10, 11, 14};

using testing::answer_lines;

RunResult run(const std::string& script) {
  RunResult r = run_bounded(script, edition_k());
  EXPECT_EQ(testing::run_breach(r), "");
  return r;
}

void expect_same_run(const RunResult& got, const RunResult& want, bool same_screen = true) {
  EXPECT_EQ(got.status, want.status);
  if (same_screen) {
    EXPECT_EQ(got.screen, want.screen);
  }
  EXPECT_EQ(got.files, want.files);
  EXPECT_EQ(got.printer_jobs, want.printer_jobs);
}

// Bytes that a terminal would act on, and bytes outside ASCII.
const std::string junk = std::string("\x1b[2J\x1b]0;title\x07\x1b[31m\xff\xfe\x80\xc3\xa9\x9b") +
                         " Y 99 CON: - . \x08\x7f\x03\x1a\x0c";

TEST(HostileBytes, BaseRunMakesBothPagesAndThreePrintedCopies) {
  const RunResult r = run(answer_lines(base));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.files.size(), 2u);
  EXPECT_EQ(r.printer_jobs.size(), 2u);
}

TEST(HostileBytes, EveryLineEndGivesTheSameRun) {
  const RunResult lf = run(answer_lines(base));
  expect_same_run(run(answer_lines(base, "\r")), lf);
  expect_same_run(run(answer_lines(base, "\r\n")), lf);
  std::string mixed;
  const char* ends[] = {"\n", "\r", "\r\n"};
  for (std::size_t i = 0; i < base.size(); ++i) mixed += base[i] + ends[i % 3];
  expect_same_run(run(mixed), lf);
  // Without the last line end the last line still counts.
  std::string unterminated = answer_lines(base);
  unterminated.pop_back();
  expect_same_run(run(unterminated), lf);
}

constexpr std::size_t file_name_lines[] = {12, 15};

// A file name that lost bytes would name another file, so it is refused;
// every other answer means what its kept bytes mean.
TEST(HostileBytes, NulEndsTheTextOfEveryLine) {
  Answers hostile = base;
  for (std::string& line : hostile) line += std::string(1, '\0') + junk;
  const RunResult plain = run(answer_lines(base));
  const RunResult r = run(answer_lines(hostile));
  EXPECT_EQ(r.status, plain.status);
  EXPECT_TRUE(r.files.empty());
  EXPECT_EQ(r.printer_jobs, plain.printer_jobs);
  EXPECT_NE(r.screen.find("\r\npuzzle.txt\r\nCan't open puzzle.txt!!\r\n"), std::string::npos);
  EXPECT_NE(r.screen.find("\r\nsolution.txt\r\nCan't open solution.txt!!\r\n"),
            std::string::npos);

  Answers whole_names = hostile;
  for (std::size_t i : file_name_lines) whole_names[i] = base[i];
  expect_same_run(run(answer_lines(whole_names)), plain);
}

TEST(HostileBytes, HundredThousandByteAnswersMeanWhatTheirKeptBytesMean) {
  Answers padded = base;
  for (std::size_t i : key_lines) padded[i] += std::string(100000, 'x');
  for (std::size_t i : number_lines) padded[i] += std::string(100000, ' ');
  // The screen shows the kept 511 bytes of each padded line; the rest is
  // the same run.
  expect_same_run(run(answer_lines(padded)), run(answer_lines(base)), /*same_screen=*/false);
}

TEST(HostileBytes, HundredThousandByteHeadingKeepsEightyAndSpillsNowhere) {
  Answers answers = base;
  answers[heading_line] = std::string(100000, 'H');
  const RunResult r = run(answer_lines(answers));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.state->heading.text(), std::string(80, 'H'));
  EXPECT_EQ(r.state->entry_list[0].text(), "TIGER");
  EXPECT_NE(r.files.at("puzzle.txt").find("\r\n" + std::string(80, 'H') + "\r\n\r\n"),
            std::string::npos);
}

TEST(HostileBytes, HundredThousandByteWordIsRefusedOnce) {
  Answers answers = base;
  answers.insert(answers.begin() + first_word_line, std::string(100000, 'w'));
  const RunResult r = run(answer_lines(answers));
  ASSERT_EQ(r.status, 0);
  const std::string too_long = "THAT'S TOO LONG, I'M AFRAID.  TRY ANOTHER ONE!";
  EXPECT_EQ(r.screen.find(too_long), r.screen.rfind(too_long));
  EXPECT_NE(r.screen.find("1 " + std::string(511, 'w') + "\r\n -" + std::string(511, 'W') + "-"),
            std::string::npos);
  expect_same_run(r, run(answer_lines(base)), /*same_screen=*/false);
}

TEST(HostileBytes, HundredThousandDigitsAreOneClampedNumber) {
  Answers answers = base;
  answers.insert(answers.begin() + 1, std::string(100000, '7'));
  const RunResult r = run(answer_lines(answers));
  EXPECT_NE(r.screen.find("THAT WILL NOT FIT INTO 80 COLUMNS; TRY AGAIN!"), std::string::npos);
  expect_same_run(r, run(answer_lines(base)), /*same_screen=*/false);
}

// The largest number of copies is one job of that many whole pages.
TEST(HostileBytes, HugeCopiesAnswerPrintsTheClampedNumberOfWholeCopies) {
  Answers answers = base;
  answers[13] = std::string(100000, '9');
  const RunResult r = run(answer_lines(answers));
  ASSERT_EQ(r.printer_jobs.size(), 2u);
  const std::string& page = r.files.at("puzzle.txt");
  EXPECT_EQ(r.printer_jobs[0].size(), 32767 * page.size());
  EXPECT_NE(r.screen.find("How many copies of the puzzle do you want to print? 999"),
            std::string::npos);
}

// Its first 511 bytes would name another file: it is refused with them.
TEST(HostileBytes, HundredThousandByteFileNameIsRefused) {
  Answers answers = base;
  answers[12] = std::string(100000, 'f');
  const RunResult r = run(answer_lines(answers));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files.count("solution.txt"), 1u);
  const std::string kept(511, 'f');
  EXPECT_NE(r.screen.find("\r\n" + kept + "\r\nCan't open " + kept + "!!\r\n"),
            std::string::npos);
}

// Only Y and y are yes, only A, a, R and r act at the approval: a key with
// its high bit set, an escape sequence or a multi-byte character is another
// key.
TEST(HostileBytes, KeysWithHighBitsOrEscapesAreOtherKeys) {
  const RunResult plain = run(answer_lines(base));
  for (const std::string key : {"\xd9", "\xf9", "\x1bY", "\x1b[A", "\xc3\x9d", "\x19"}) {
    SCOPED_TRACE(key);
    Answers answers = base;
    answers[8] = key;  // change a word?  no
    answers[9] = "N";  // not enciphered
    const RunResult r = run(answer_lines(answers));
    EXPECT_EQ(r.screen.find("Enter number of word to change."), std::string::npos);
    Answers unciphered = base;
    unciphered[9] = "N";
    expect_same_run(r, run(answer_lines(unciphered)), /*same_screen=*/false);
  }
  for (const std::string key : {"\xc1", "\xe1", "\xd2", "\xf2", "\x1b" "A", "\x1bR"}) {
    SCOPED_TRACE(key);
    Answers answers = base;
    answers[10] = key;  // the approval
    expect_same_run(run(answer_lines(answers)), plain, /*same_screen=*/false);
  }
}

TEST(HostileBytes, DigitLookalikesAreNoNumber) {
  for (const std::string copies : {"\xb2", "\xef\xbc\x92", "\x1b[2~", "\xe2\x88\x92" "2", "\x1b" "2"}) {
    SCOPED_TRACE(copies);
    Answers answers = base;
    answers[13] = copies;
    answers[16] = copies;
    const RunResult r = run(answer_lines(answers));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.printer_jobs.empty());
    EXPECT_EQ(r.files.size(), 2u);
  }
}

TEST(HostileBytes, WordsDropEveryByteThatIsNotALetter) {
  Answers answers = base;
  answers[5] = "t\xe9ig\x1b" "er";  // 7 bytes, within the 10 allowed
  answers[6] = "\xc8ho\x80rse\xff";
  const RunResult hostile = run(answer_lines(answers));
  EXPECT_EQ(hostile.state->entry_list[0].text(), "TIGER");
  EXPECT_EQ(hostile.state->entry_list[1].text(), "HORSE");
  expect_same_run(hostile, run(answer_lines(base)), /*same_screen=*/false);
}

// The heading is printed as typed, whatever its bytes; its centring counts
// bytes; nothing else on the page moves.
TEST(HostileBytes, HostileHeadingChangesOnlyItsOwnBytesOnThePage) {
  const std::string hostile = std::string("\x1b[31mRED\x1b[0m\xff\x80\x08\x0c\x7f\x01", 18);
  Answers answers = base;
  answers[heading_line] = hostile;
  const RunResult got = run(answer_lines(answers));
  answers[heading_line] = std::string(hostile.size(), 'A');
  const RunResult plain = run(answer_lines(answers));
  for (const char* name : {"puzzle.txt", "solution.txt"}) {
    std::string expected = plain.files.at(name);
    const std::size_t at = expected.find(std::string(39 - 9, ' ') + std::string(18, 'A') + "\r\n");
    ASSERT_NE(at, std::string::npos);
    expected.replace(at + 30, 18, hostile);
    EXPECT_EQ(got.files.at(name), expected) << name;
  }
}

// A file name is a name: only the whole line "CON:", "PRN:" or "LST:" (any
// case) is a device, and the name reaches the file system byte for byte.
TEST(HostileBytes, FileNamesAreTakenByteForByte) {
  struct Case {
    std::string typed;
    std::string file;  // "" when the page goes to the console
    bool refused = false;  // the name lost bytes: nothing is opened
  };
  const std::vector<Case> cases = {
      {"p\x1b[0m\xff;rm -rf x|lp $(id)", "p\x1b[0m\xff;rm -rf x|lp $(id)"},
      {" CON:", " CON:"},
      {"CON", "CON"},
      {"CON: ", "CON: "},
      {"CON:\x80", "CON:\x80"},
      {"\x1b" "CON:", "\x1b" "CON:"},
      {"../puzzle.txt", "../puzzle.txt"},
      {"coN:", ""},
      {std::string("CON:\0.txt", 9), "", true},
      {std::string("a.txt\0CON:", 10), "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Answers answers = base;
    answers[12] = c.typed;
    const RunResult r = run(answer_lines(answers));
    EXPECT_EQ(r.files.count("solution.txt"), 1u);
    if (c.refused) {
      EXPECT_EQ(r.files.size(), 1u);
      const std::string kept = c.typed.substr(0, c.typed.find('\0'));
      EXPECT_NE(r.screen.find("\r\nCan't open " + kept + "!!\r\n"), std::string::npos);
      EXPECT_EQ(r.screen.find("\r\n                        LEXIWEAVE (TM) Version 2.4K"),
                std::string::npos);
    } else if (c.file.empty()) {
      EXPECT_EQ(r.files.size(), 1u);
      EXPECT_NE(r.screen.find("\r\n                        LEXIWEAVE (TM) Version 2.4K"),
                std::string::npos);
    } else {
      EXPECT_EQ(r.files.size(), 2u);
      EXPECT_EQ(r.files.count(c.file), 1u);
    }
  }
}

}  // namespace
}  // namespace lexiweave
