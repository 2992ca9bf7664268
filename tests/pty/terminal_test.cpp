// Both programs at a real (pseudo-)terminal, driven key by key as a person
// types, and compared with the same answers given as redirected input.
#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"
#include "support/pty_child.h"
#include "support/pty_script.h"

namespace lexiweave::testing {
namespace {

class AtTerminal : public ::testing::TestWithParam<const char*> {
 protected:
  PtyChild::Options options(std::string typed_before = "g") const {
    PtyChild::Options o;
    o.program = GetParam();
    o.directory = directory.path;
    o.typed_before = std::move(typed_before);
    return o;
  }

  void expect_restored(const PtyChild& child) const {
    EXPECT_TRUE(same_settings(child.settings(), child.found()))
        << "the terminal was not given back its settings";
  }

  std::string page(const std::string& name) const { return read_file(directory.path / name); }

  TempDir directory;
};

std::string edition_name(const ::testing::TestParamInfo<const char*>& info) {
  return std::string(info.param).ends_with("lexiweave-k") ? "k" : "p";
}

INSTANTIATE_TEST_SUITE_P(Editions, AtTerminal, ::testing::Values(LEXIWEAVE_K, LEXIWEAVE_P), edition_name);

// The start key typed before the program looks makes the seed 1234, as a
// redirected run's is; then screen and pages must be the redirected run's.
TEST_P(AtTerminal, AWholeRunKeyByKeyMatchesTheRedirectedRun) {
  PtyChild child(options("g"));
  answer(child, whole_run(), {.wait_raw = true});
  const Finished end = child.finish();
  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.exit_status, 0);
  expect_restored(child);
  const std::string puzzle = page("puzzle.txt");
  const std::string solution = page("solution.txt");
  ASSERT_FALSE(puzzle.empty());
  ASSERT_FALSE(solution.empty());

  const Finished redirected = run_program_file(GetParam(), directory.path, as_answers_file("g", whole_run()));
  EXPECT_EQ(redirected.status(), 0);
  EXPECT_EQ(page("puzzle.txt"), puzzle);
  EXPECT_EQ(page("solution.txt"), solution);
  // The terminal itself echoed the key typed before the program started.
  EXPECT_EQ(child.screen(), "g" + redirected.out);
}

// A key that comes only after a wait seeds the generator with another
// value, so the same answers give another puzzle.
TEST_P(AtTerminal, AStartKeyAfterAWaitGivesAnotherPuzzle) {
  PtyChild child(options(""));
  ASSERT_TRUE(child.expect("PRESS ANY KEY TO CONTINUE\r\n"));
  ASSERT_TRUE(child.wait_raw_steadily());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  child.type("g");
  answer(child, whole_run(), {.wait_raw = true});
  const Finished end = child.finish();
  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.exit_status, 0);
  const std::string puzzle = page("puzzle.txt");

  run_program_file(GetParam(), directory.path, as_answers_file("g", whole_run()));
  EXPECT_NE(page("puzzle.txt"), puzzle);
}

TEST_P(AtTerminal, TheLineEditorErasesEndsAndLimitsLines) {
  PtyChild child(options());
  ASSERT_TRUE(child.expect("WIDTH OF THE PUZZLE?\r\n"));
  ASSERT_TRUE(child.wait_raw());
  child.type_slowly("1x\b2\r");  // backspace
  ASSERT_TRUE(child.next_is("1x\b \b2\r\n"));

  ASSERT_TRUE(child.expect("LENGTH OF THE PUZZLE?\r\n"));
  ASSERT_TRUE(child.wait_raw());
  child.type_slowly("99\x18" "1\x7f" "10\r");  // Ctrl-X, then delete
  ASSERT_TRUE(child.next_is("99\b \b\b \b1\b \b10\r\n"));

  ASSERT_TRUE(child.expect("NUMBER OF WORDS IN THE PUZZLE\r\n"));
  ASSERT_TRUE(child.wait_raw());
  child.type_slowly("77\x15" "3\r");  // Ctrl-U
  ASSERT_TRUE(child.next_is("77\b \b\b \b3\r\n"));

  // Ctrl-D first on the line: no heading, and nothing echoed.
  ASSERT_TRUE(child.expect("(80 CHARACTERS MAXIMUM!)\r\n"));
  ASSERT_TRUE(child.wait_raw());
  child.type("\x04");
  ASSERT_TRUE(child.next_is("OK . . . ENTER A WORD"));

  // Ctrl-D first on a line ends the input only for that line: the word is
  // asked again, and typing goes on.
  ASSERT_TRUE(child.expect("TYPE A PERIOD (.).\r\n1 "));
  ASSERT_TRUE(child.wait_raw());
  child.type("\x04");
  ASSERT_TRUE(child.next_is("INPUT ERROR; REDO\r\n1 "));
  ASSERT_TRUE(child.wait_raw());
  // In mid-line it is refused, and so are an arrow and a tab; a UTF-8
  // letter is kept whole and erased whole.
  child.type("t\x04i\x1b[Dg\t\xc3\xbc\x7f" "er\r");
  ASSERT_TRUE(child.next_is("tig\xc3\xbc\b \ber\r\n -TIGER-\r\n2 "));

  // Past 511 characters nothing more is kept or echoed.
  ASSERT_TRUE(child.wait_raw());
  child.type(std::string(600, 'h') + "\r");
  ASSERT_TRUE(child.next_is(std::string(511, 'h') + "\r\n -" + std::string(511, 'H') +
                            "-\r\nTHAT'S TOO LONG, I'M AFRAID.  TRY ANOTHER ONE!\r\n2 "));
  ASSERT_TRUE(child.wait_raw());
  child.type_slowly("horse\r");
  ASSERT_TRUE(child.expect("-HORSE-\r\n3 "));
  ASSERT_TRUE(child.wait_raw());
  child.type_slowly("cat\r");

  // Single keys are echoed only when printable: Escape and a byte above
  // 126 show nothing (and are no yes).
  ASSERT_TRUE(child.expect("Do you want to change a word? (Y or N)  "));
  ASSERT_TRUE(child.wait_raw());
  child.type("\x1b");
  ASSERT_TRUE(child.next_is("\r\nDO YOU WANT TO ENCRYPT THE WORD LIST? (Y=yes, any other=no) "));
  ASSERT_TRUE(child.wait_raw());
  child.type("\xe9");
  ASSERT_TRUE(child.next_is("\r\nNOW LET ME PONDER THIS"));
  const std::vector<Step> rest = {
      key("A - TO ABORT - ", "y"),
      key("the puzzle in a file? (Y or N) ", "y"),
      {"receive the puzzle.\r\n", "edited.txt"},
      {"copies of the puzzle do you want to print? ", "0"},
      key("the solution in a file? (Y or N) ", "n"),
      {"copies of the solution do you want to print? ", "0"},
  };
  answer(child, rest, {.wait_raw = true});
  const Finished end = child.finish();
  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.exit_status, 0);
  expect_restored(child);

  // The lines the editor kept are the lines of this answers file.
  std::string answers = "g\n12\n10\n3\n\n\ntiger\n" + std::string(600, 'h') +
                        "\nhorse\ncat\n\x1b\n\xe9\n";
  for (const Step& step : rest) answers += step.answer + "\n";
  const std::string edited = page("edited.txt");
  ASSERT_FALSE(edited.empty());
  run_program_file(GetParam(), directory.path, answers);
  EXPECT_EQ(page("edited.txt"), edited);
}

struct ControlC {
  const char* name;
  std::string typed_before;
  std::vector<Step> steps;  // the way to the read that gets Ctrl-C
  std::string question;
  std::string typed;  // typed at that read before Ctrl-C
};

const ControlC control_c_cases[] = {
    {"wait", "", {}, "PRESS ANY KEY TO CONTINUE\r\n", ""},
    {"line", "g", {}, "WIDTH OF THE PUZZLE?\r\n", "12"},
    {"key", "g",
     {{"WIDTH OF THE PUZZLE?\r\n", "12"},
      {"LENGTH OF THE PUZZLE?\r\n", "10"},
      {"NUMBER OF WORDS IN THE PUZZLE\r\n", "2"},
      {"(80 CHARACTERS MAXIMUM!)\r\n", "H"},
      {"TYPE A PERIOD (.).\r\n1 ", "ab"},
      {"-AB-\r\n2 ", "cd"}},
     "(Y or N)  ", ""},
};

TEST_P(AtTerminal, ControlCEndsWithItsMessageAndStatus130) {
  for (const ControlC& c : control_c_cases) {
    SCOPED_TRACE(c.name);
    PtyChild child(options(c.typed_before));
    answer(child, c.steps, {.wait_raw = true});
    ASSERT_TRUE(child.expect(c.question));
    ASSERT_TRUE(child.wait_raw_steadily());
    child.type_slowly(c.typed);
    child.type("\x03");
    ASSERT_TRUE(child.next_is(c.typed + "*Control C*\r\n"));
    const Finished end = child.finish();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exit_status, 130);
    EXPECT_EQ(child.rest(), "");
    expect_restored(child);
  }
}

TEST_P(AtTerminal, EndingSignalsWhileAReadWaitsRestoreAndEndWith128PlusTheSignal) {
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(number));
    PtyChild child(options());
    ASSERT_TRUE(child.expect("WIDTH OF THE PUZZLE?\r\n"));
    ASSERT_TRUE(child.wait_raw());
    child.type_slowly("1");
    child.send_signal(number);
    const Finished end = child.finish();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exit_status, 128 + number);
    EXPECT_EQ(child.rest(), "1");  // the echo, and no word more
    expect_restored(child);
  }
}

// A closed terminal window hangs the terminal up. The kernel wakes the
// waiting read with the end of the input a moment before it sends SIGHUP,
// so the run ends either way: 129 for the signal, or 1 for an input that
// ended. Run under nohup only the ended input is left: the program takes
// the line typed so far and ends as a redirected run whose input ran out.
TEST_P(AtTerminal, AHangUpEndsTheRun) {
  {
    PtyChild child(options());
    ASSERT_TRUE(child.expect("WIDTH OF THE PUZZLE?\r\n"));
    ASSERT_TRUE(child.wait_raw());
    child.hang_up();
    const Finished end = child.finish();
    EXPECT_TRUE(end.exited);
    EXPECT_TRUE(end.exit_status == 129 || end.exit_status == 1) << "status " << end.exit_status;
  }
  {
    PtyChild::Options o = options();
    o.ignore_hangup = true;
    o.screen_file = directory.path / "screen";
    PtyChild child(o);
    ASSERT_TRUE(child.expect("WIDTH OF THE PUZZLE?\r\n"));
    ASSERT_TRUE(child.wait_raw());
    child.type_slowly("12");
    child.hang_up();
    const Finished end = child.finish();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(child.rest(),
              "12\r\nWHAT IS TO BE THE LENGTH OF THE PUZZLE?\r\n"
              "A PUZZLE THAT SHORT DOESN'T MAKE SENSE; TRY AGAIN!\r\n"
              "\r\nTHE INPUT HAS ENDED; NO PUZZLE WAS MADE.\r\n");
  }
}

// The start screen waits for its key without spinning: a second of
// waiting costs next to no processor time.
TEST_P(AtTerminal, TheStartScreenWaitsWithoutUsingTheProcessor) {
  PtyChild child(options(""));
  ASSERT_TRUE(child.expect("PRESS ANY KEY TO CONTINUE\r\n"));
  ASSERT_TRUE(child.wait_raw_steadily());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  child.type("\x03");
  const Finished end = child.finish();
  EXPECT_EQ(end.exit_status, 130);
  EXPECT_GE(end.wall_seconds, 1.0);
  EXPECT_LT(end.cpu_seconds, 0.3) << "wall " << end.wall_seconds << " s";
  expect_restored(child);
}

// TERM, or Ctrl-C, while the program waits for a hung `lp` (taking no
// byte, or not exiting once its job is in) ends the run within a second,
// ends `lp` and gives the terminal back. The printer code is shared, so one
// edition is tried.
TEST(AtTerminalPrinting, TermDuringAHungPrinterEndsTheRunAtOnce) {
  struct Case {
    const char* copies;
    bool control_c;  // typed; otherwise TERM is sent
  };
  for (const Case& c : {Case{"1", false}, Case{"32767", false}, Case{"32767", true}}) {
    const char* copies = c.copies;
    SCOPED_TRACE(std::string(copies) + " copies" + (c.control_c ? ", Ctrl-C" : ", TERM"));
    TempDir directory;
    TempDir commands;
    const std::string here = commands.path.string();
    write_command(commands.path / "lp", "#!/bin/sh\nPATH=/usr/bin:/bin\necho $$ > '" + here +
                                            "/pid'\ntouch '" + here +
                                            "/started'\nexec sleep 100000\n");
    PtyChild::Options o;
    o.program = LEXIWEAVE_K;
    o.directory = directory.path;
    o.typed_before = "g";
    o.environment = {"PATH=" + commands.path.string()};
    PtyChild child(o);
    std::vector<Step> steps(whole_run().begin(), whole_run().begin() + 14);
    steps.push_back(key("the puzzle in a file? (Y or N) ", "N"));
    steps.push_back({"copies of the puzzle do you want to print? ", copies});
    answer(child, steps, {.wait_raw = true});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(commands.path / "started") &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists(commands.path / "started"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // lp is being waited for
    const auto signalled = std::chrono::steady_clock::now();
    if (c.control_c)
      child.type("\x03");
    else
      child.send_signal(SIGTERM);
    const Finished end = child.finish();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exit_status, c.control_c ? 130 : 143);
    EXPECT_TRUE(process_group_gone(std::stoi(read_file(commands.path / "pid"))));
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(child.rest().find("Can't print"), std::string::npos);
    EXPECT_TRUE(same_settings(child.settings(), child.found()))
        << "the terminal was not given back its settings";
  }
}

// The kit's job-control parent: the program stops as a job does, the
// parent takes the terminal back, and the program goes on once continued
// in the foreground.
TEST(JobControlParent, StopsTheProgramAndContinuesItInTheForeground) {
  TempDir directory;
  PtyChild::Options o;
  o.program = LEXIWEAVE_K;
  o.directory = directory.path;
  o.job_control = true;
  PtyChild child(o);
  ASSERT_TRUE(child.expect("PRESS ANY KEY TO CONTINUE\r\n"));
  ASSERT_TRUE(child.wait_raw_steadily());
  child.send_signal(SIGTSTP);
  EXPECT_EQ(child.wait_stopped(), SIGTSTP);
  child.continue_in_foreground();
  child.type("g");
  ASSERT_TRUE(child.expect("WIDTH OF THE PUZZLE?\r\n"));
  child.send_signal(SIGTERM);
  const Finished end = child.finish();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_status, 143);
}

}  // namespace
}  // namespace lexiweave::testing
