// The built programs with the screen and the input as a careless parent
// leaves them: descriptors that do not block, a reader slower than the
// program, answers that come late, a screen that takes no bytes, and an
// answers file full of bytes that would drive a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/answers.h"
#include "support/program_run.h"

namespace lexiweave {
namespace {

using testing::ChildOptions;
using testing::answer_lines;
using testing::Finished;
using testing::StderrMode;
using testing::StdoutMode;
using testing::TempDir;

// Both pages to the screen and printed nowhere: a long screen.
const std::vector<std::string> two_screen_pages = {
    "", "40", "40", "8", "ANIMALS", "tiger", "horse", "cat", "zebra", "camel", "panda", "otter",
    "lion", "N", "Y", "Y", "Y", "CON:", "0", "Y", "con:", "0"};

std::size_t count(const std::string& text, char byte) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), byte));
}

class ScreenAndInput : public ::testing::Test {
 protected:
  Finished run(ChildOptions options) {
    options.program = LEXIWEAVE_K;
    options.folder = work.path;
    options.path_variable = "/usr/bin:/bin";
    options.stderr_mode = StderrMode::captured;
    Finished r = testing::run_child(options);
    EXPECT_FALSE(r.timed_out) << "the program did not end by itself";
    EXPECT_EQ(r.signal, 0) << "the program died of a signal";
    return r;
  }
  Finished run(const std::string& input, StdoutMode mode = StdoutMode::captured) {
    ChildOptions options;
    options.input = input;
    options.stdout_mode = mode;
    return run(options);
  }

  TempDir work;
};

// A 4 KiB pipe that does not block, read a little at a time: the program
// waits for its reader, and every byte arrives.
TEST_F(ScreenAndInput, ASlowReaderOfANonBlockingScreenGetsEveryByte) {
  const Finished plain = run(answer_lines(two_screen_pages));
  ASSERT_EQ(plain.exit_status, 0);
  ASSERT_EQ(count(plain.out, '\f'), 2u);
  ASSERT_GT(plain.out.size(), 3u * 4096);
  const Finished slow = run(answer_lines(two_screen_pages), StdoutMode::slow_nonblocking_pipe);
  EXPECT_EQ(slow.exit_status, 0);
  EXPECT_EQ(slow.out, plain.out);
  EXPECT_EQ(slow.err, "");
}

// Answers that come late through a pipe that does not block are waited
// for; they are not the end of the input.
TEST_F(ScreenAndInput, LateAnswersOnANonBlockingInputAreWaitedFor) {
  const std::string answers =
      answer_lines({"", "12", "10", "3", "ANIMALS", "tiger", "horse", "cat", "N", "Y", "Y", "Y",
              "p.txt", "0", "N", "0"});
  const Finished plain = run(answers);
  ASSERT_EQ(plain.exit_status, 0);
  const std::string puzzle = testing::read_file(work.path / "p.txt");
  std::filesystem::remove(work.path / "p.txt");

  ChildOptions options;
  options.input = answers;
  options.late_input_lines = std::chrono::milliseconds(40);
  options.nonblocking_input = true;
  const Finished late = run(options);
  EXPECT_EQ(late.exit_status, 0);
  EXPECT_EQ(late.out, plain.out);
  EXPECT_EQ(testing::read_file(work.path / "p.txt"), puzzle);
}

// A screen that takes no bytes: said once on standard error (but for a
// reader that has gone, which knows), the pages are made as answered, and
// the status is 3 unless the input ended first.
TEST_F(ScreenAndInput, ALostScreenIsSaidOnceAndEndsWithStatus3) {
  const std::vector<std::string> to_file_and_screen = {
      "", "12", "10", "3", "ANIMALS", "tiger", "horse", "cat", "N", "Y", "Y", "Y", "p.txt", "0",
      "Y", "CON:", "0"};
  const Finished plain = run(answer_lines(to_file_and_screen));
  ASSERT_EQ(plain.exit_status, 0);
  const std::string puzzle = testing::read_file(work.path / "p.txt");

  struct Case {
    StdoutMode mode;
    std::string input;
    int status;
    std::string err;
  };
  const std::string full_disk = "lexiweave-k: standard output: No space left on device\n";
  const Case cases[] = {
      {StdoutMode::full, answer_lines(to_file_and_screen), 3, full_disk},
      {StdoutMode::full, answer_lines({"", "12", "10"}), 1, full_disk},
      {StdoutMode::broken_pipe, answer_lines(to_file_and_screen), 3, ""},
      {StdoutMode::broken_pipe, answer_lines({"", "12", "10"}), 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode == StdoutMode::full ? "/dev/full" : "broken pipe");
    SCOPED_TRACE(c.input.size());
    std::filesystem::remove(work.path / "p.txt");
    const Finished r = run(c.input, c.mode);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.err, c.err);
    if (c.status == 3) {
      EXPECT_EQ(testing::read_file(work.path / "p.txt"), puzzle);
    }
  }
}

// Control bytes typed in the heading, the words and the file names: the
// screen shows them as text, so that it holds no control byte but the CR,
// LF, BS and FF of the program's own lines and pages; the page file keeps
// the heading as typed, and the heading of the page on the screen starts in
// the page file's column.
TEST_F(ScreenAndInput, AnAnswersFileCannotDriveTheTerminal) {
  const std::string heading = "\x1b]0;owned\x07\x1b[2J\x1b[31mZOO\x7f\xc2\x9b""1m\x1b" "c";
  const std::string shown = "^[]0;owned^G^[[2J^[[31mZOO^?M-^[1m^[c";
  const std::string file_name = "p\x1b]0;x\x07.txt";
  const std::string bad_name = "no\x1b[2J/\xc2\x85x";
  const Finished r = run(answer_lines({"\x1b[A", "12", "10", "3", heading, "ti\x1b[1mger",
                                 "ho\x07rs\x7f" "e", "c\xc2\x9b" "at", "\x1b", "\x1bY", "Y", "Y",
                                 bad_name, "0", "Y", file_name, "0"}));
  ASSERT_EQ(r.exit_status, 0);
  for (const char byte : r.out) {
    const auto b = static_cast<unsigned char>(byte);
    if (b < 32) {
      EXPECT_TRUE(b == '\r' || b == '\n' || b == '\b' || b == '\f') << int(b);
    }
    EXPECT_NE(b, 127);
  }
  for (unsigned char c1 = 0x80; c1 <= 0x9f; ++c1)
    EXPECT_EQ(r.out.find(std::string("\xc2") + static_cast<char>(c1)), std::string::npos);
  EXPECT_NE(r.out.find("\r\n" + shown + "\r\n"), std::string::npos) << "the heading's echo";
  EXPECT_NE(r.out.find("Can't open no^[[2J/M-^Ex!!\r\n"), std::string::npos);
  // Standard error is usually the screen too.
  EXPECT_NE(r.err.find("lexiweave-k: no^[[2J/M-^Ex: "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  EXPECT_NE(r.out.find("\r\np^[]0;x^G.txt\r\n"), std::string::npos) << "the file name's echo";

  const std::string page = testing::read_file(work.path / file_name);
  const std::string typed_line = std::string(39 - heading.size() / 2, ' ') + heading + "\r\n";
  EXPECT_NE(page.find("\r\n" + typed_line), std::string::npos);

  const Finished screen = run(answer_lines({"", "12", "10", "3", heading, "tiger", "horse", "cat", "N",
                                      "Y", "Y", "N", "0", "Y", "CON:", "0"}));
  ASSERT_EQ(screen.exit_status, 0);
  const std::string shown_line = std::string(39 - heading.size() / 2, ' ') + shown + "\r\n";
  EXPECT_NE(screen.out.find("CON:\r\n"), std::string::npos);
  EXPECT_NE(screen.out.find("\r\n" + shown_line), std::string::npos) << "the page's heading";
  EXPECT_EQ(screen.out.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace lexiweave
