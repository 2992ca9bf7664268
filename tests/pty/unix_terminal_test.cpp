// What a Unix user's hands expect of the program at a terminal: whole
// keys, the terminal's own keys (stty), the Enter after a single key, and
// every ending signal giving the terminal back. The key and signal code is
// shared by both programs, so one of them is enough, except where pages
// are compared.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"
#include "support/pty_child.h"
#include "support/pty_script.h"

namespace lexiweave::testing {
namespace {

using namespace std::chrono_literals;

const std::vector<Step> to_the_word_list = {
    {"WIDTH OF THE PUZZLE?\r\n", "12"},
    {"LENGTH OF THE PUZZLE?\r\n", "10"},
    {"NUMBER OF WORDS IN THE PUZZLE\r\n", "2"},
    {"(80 CHARACTERS MAXIMUM!)\r\n", "H"},
    {"TYPE A PERIOD (.).\r\n1 ", "ab"},
};

class UnixTerminal : public ::testing::Test {
 protected:
  PtyChild::Options options(std::string program = LEXIWEAVE_K) const {
    PtyChild::Options o;
    o.program = std::move(program);
    o.directory = directory.path;
    o.typed_before = "g";
    return o;
  }
  static void expect_restored(const PtyChild& child) {
    EXPECT_TRUE(same_settings(child.settings(), child.found())) << "the terminal was not given back its settings";
  }
  // Nothing more comes to the screen for a while: the question waits.
  static void expect_waiting(PtyChild& child) {
    child.read_for(300ms);
    EXPECT_EQ(child.rest(), "");
  }

  TempDir directory;
};

// An arrow is one key: at a yes/no question it is no yes, shows nothing,
// and answers nothing else; in a line it stores nothing.
TEST_F(UnixTerminal, AnArrowIsOneKey) {
  PtyChild child(options());
  answer(child, to_the_word_list);
  ASSERT_TRUE(child.expect("-AB-\r\n2 "));
  child.type("c\x1b[Ad\r");
  ASSERT_TRUE(child.next_is("cd\r\n -CD-\r\n"));
  ASSERT_TRUE(child.expect("Do you want to change a word? (Y or N)  "));
  child.type("\x1b[A");
  ASSERT_TRUE(child.next_is("\r\nDO YOU WANT TO ENCRYPT THE WORD LIST? (Y=yes, any other=no) "));
  expect_waiting(child);
  // The PC Delete key and F1 the same.
  child.type("\x1b[3~");
  ASSERT_TRUE(child.next_is("\r\nNOW LET ME PONDER THIS"));
  ASSERT_TRUE(child.expect("A - TO ABORT - "));
  child.type("\x1bOP");
  ASSERT_TRUE(child.next_is("\r\nDo you want to put the puzzle in a file? (Y or N) "));
  expect_waiting(child);
  answer(child, {key("", "n"),
                 {"copies of the puzzle do you want to print? ", "0"},
                 key("the solution in a file? (Y or N) ", "n"),
                 {"copies of the solution do you want to print? ", "0"}});
  const Finished end = child.finish();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_status, 0);
  expect_restored(child);
}

// The keys are the terminal's own: with `stty intr ^X` Ctrl-X interrupts
// (and Ctrl-C is an ordinary control, refused); the quit key ends with
// 131 and no word; with `stty susp undef` byte 26 is the end-of-input key.
TEST_F(UnixTerminal, TheTerminalsOwnKeys) {
  {
    PtyChild::Options o = options();
    o.control_keys = {{VINTR, 24}};
    PtyChild child(o);
    ASSERT_TRUE(child.expect("WIDTH OF THE PUZZLE?\r\n"));
    child.type_slowly("1\x03");
    child.type("\x18");
    ASSERT_TRUE(child.next_is("1*Control C*\r\n"));
    const Finished end = child.finish();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exit_status, 130);
    expect_restored(child);
  }
  {
    PtyChild child(options());
    ASSERT_TRUE(child.expect("WIDTH OF THE PUZZLE?\r\n"));
    child.type_slowly("1");
    child.type("\x1c");
    const Finished end = child.finish();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exit_status, 131);
    EXPECT_EQ(child.rest(), "1");
    expect_restored(child);
  }
  {
    PtyChild::Options o = options();
    o.control_keys = {{VSUSP, _POSIX_VDISABLE}, {VERASE, 8}};
    PtyChild child(o);
    answer(child, {to_the_word_list.begin(), to_the_word_list.end() - 1});
    ASSERT_TRUE(child.expect("TYPE A PERIOD (.).\r\n1 "));
    child.type("\x1a");
    ASSERT_TRUE(child.next_is("INPUT ERROR; REDO\r\n1 "));
    // Erase is Ctrl-H now; DEL is refused.
    child.type("ab\x7f\b\r");
    ASSERT_TRUE(child.next_is("ab\b \b\r\n -A-\r\n"));
    child.type("\x03");
    ASSERT_TRUE(child.expect("*Control C*\r\n"));
    EXPECT_EQ(child.finish().exit_status, 130);
    expect_restored(child);
  }
}

// The program's mode: no echo, no line editing, no signals from keys.
bool in_program_mode(const termios& settings) {
  return (settings.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (settings.c_iflag & (ICRNL | IXON)) == 0;
}

// The suspend key under a shell's job control: the terminal as found while
// stopped; after `fg` the mode and the question come back, with what was
// typed, so that the next keys work at once; settings changed while it was
// stopped (stty) are the ones it keeps and gives back.
TEST_F(UnixTerminal, TheSuspendKeyStopsTheRunAndFgBringsTheQuestionBack) {
  PtyChild::Options o = options();
  o.job_control = true;
  PtyChild child(o);
  ASSERT_TRUE(child.expect("WIDTH OF THE PUZZLE?\r\n"));
  child.type_slowly("1");
  ASSERT_TRUE(child.expect("1"));
  child.type("\x1a");
  ASSERT_EQ(child.wait_stopped(), SIGTSTP);
  expect_restored(child);
  termios changed = child.found();
  changed.c_cc[VINTR] = 24;  // stty intr ^X
  child.set_settings(changed);
  child.continue_in_foreground();
  ASSERT_TRUE(child.next_is("\r\n1"));
  EXPECT_TRUE(in_program_mode(child.settings()));
  child.type("2\r");
  ASSERT_TRUE(child.next_is("2\r\nWHAT IS TO BE THE LENGTH OF THE PUZZLE?\r\n"));
  child.type("\x18");
  ASSERT_TRUE(child.next_is("*Control C*\r\n"));
  const Finished end = child.finish();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_status, 130);
  EXPECT_TRUE(same_settings(child.settings(), changed));
}

// SIGTSTP from outside at a single-key question: in the background after
// `bg` nothing changes; `fg` shows the question again and one key answers.
TEST_F(UnixTerminal, SigtstpAndBgLeaveTheTerminalAloneUntilFg) {
  PtyChild::Options o = options();
  o.job_control = true;
  PtyChild child(o);
  answer(child, to_the_word_list);
  ASSERT_TRUE(child.expect("-AB-\r\n2 "));
  child.type_slowly("cd");
  child.type("\r");
  ASSERT_TRUE(child.expect("Do you want to change a word? (Y or N)  "));
  child.send_signal(SIGTSTP);
  ASSERT_EQ(child.wait_stopped(), SIGTSTP);
  expect_restored(child);
  child.continue_in_background();
  expect_waiting(child);
  expect_restored(child);
  child.continue_in_foreground();
  ASSERT_TRUE(child.next_is("\r\nDo you want to change a word? (Y or N)  "));
  child.type("n");
  ASSERT_TRUE(child.next_is("n\r\nDO YOU WANT TO ENCRYPT THE WORD LIST?"));
  child.type("\x03");
  ASSERT_TRUE(child.expect("*Control C*\r\n"));
  EXPECT_EQ(child.finish().exit_status, 130);
  expect_restored(child);
}

// SIGSTOP cannot be caught: the terminal stays in the program's mode while
// stopped, and a shell gives it its own settings; SIGCONT in the
// foreground still brings the mode back.
TEST_F(UnixTerminal, AfterSigstopSigcontBringsTheModeBack) {
  PtyChild::Options o = options();
  o.job_control = true;
  PtyChild child(o);
  ASSERT_TRUE(child.expect("WIDTH OF THE PUZZLE?\r\n"));
  child.type_slowly("1");
  ASSERT_TRUE(child.expect("1"));
  child.send_signal(SIGSTOP);
  ASSERT_EQ(child.wait_stopped(), SIGSTOP);
  child.set_settings(child.found());
  child.continue_in_foreground();
  ASSERT_TRUE(child.next_is("\r\n1"));
  EXPECT_TRUE(in_program_mode(child.settings()));
  child.type("2\r");
  ASSERT_TRUE(child.next_is("2\r\nWHAT IS TO BE THE LENGTH OF THE PUZZLE?\r\n"));
  child.type("\x03");
  ASSERT_TRUE(child.next_is("*Control C*\r\n"));
  EXPECT_EQ(child.finish().exit_status, 130);
  expect_restored(child);
}


class EnterAfterAKey : public ::testing::TestWithParam<const char*> {
 protected:
  TempDir directory;
};

INSTANTIATE_TEST_SUITE_P(Editions, EnterAfterAKey, ::testing::Values(LEXIWEAVE_K, LEXIWEAVE_P),
                         [](const auto& info) { return std::string(info.param).ends_with("lexiweave-k") ? "k" : "p"; });

// An answers file typed at the terminal line by line, Enter after every
// line (the start key's too), makes the redirected run's pages.
TEST_P(EnterAfterAKey, AnAnswersFileTypedLineByLineMakesTheSamePages) {
  PtyChild::Options o;
  o.program = GetParam();
  o.directory = directory.path;
  o.typed_before = "g";
  PtyChild child(o);
  child.type("\r");
  answer(child, whole_run(), {.enter_after_keys = true});
  const Finished end = child.finish();
  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.exit_status, 0);
  EXPECT_TRUE(same_settings(child.settings(), child.found()));
  const std::string puzzle = read_file(directory.path / "puzzle.txt");
  const std::string solution = read_file(directory.path / "solution.txt");
  ASSERT_FALSE(puzzle.empty());

  EXPECT_EQ(run_program_file(GetParam(), directory.path, as_answers_file("g", whole_run())).status(), 0);
  EXPECT_EQ(read_file(directory.path / "puzzle.txt"), puzzle);
  EXPECT_EQ(read_file(directory.path / "solution.txt"), solution);
}

// Keys typed while a slow `lp` runs wait for their questions and are
// echoed once, by the program: the screen is the redirected run's.
TEST_F(UnixTerminal, KeysTypedWhileLpRunsAreEchoedOnce) {
  TempDir commands;
  write_command(commands.path / "lp", "#!/bin/sh\nPATH=/usr/bin:/bin\ncat > /dev/null\ntouch '" +
                                          commands.path.string() + "/fed'\nsleep 1\n");
  std::vector<Step> steps(whole_run().begin(), whole_run().begin() + 14);
  steps.push_back(key("the puzzle in a file? (Y or N) ", "N"));
  steps.push_back({"copies of the puzzle do you want to print? ", "1"});
  PtyChild::Options o = options();
  o.environment = {"PATH=" + commands.path.string()};
  PtyChild child(o);
  answer(child, steps);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!std::filesystem::exists(commands.path / "fed") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(std::filesystem::exists(commands.path / "fed"));
  child.type("n0\r");  // lp is still running
  const Finished end = child.finish();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_status, 0);
  expect_restored(child);

  std::string answers = "g\n";
  for (const Step& step : steps) answers += step.answer + "\n";
  answers += "n\n0\n";
  const Finished redirected = run_program_file(LEXIWEAVE_K, directory.path, answers, commands.path.string());
  EXPECT_EQ(redirected.status(), 0);
  EXPECT_EQ(child.screen(), "g" + redirected.out);
}

// The interrupt key while a slow `lp` is still being fed: the run ends at
// once with its message, and `lp` is ended before its input closes, so the
// half-fed job never prints.
TEST_F(UnixTerminal, TheInterruptKeyWhileLpIsFedEndsItFirst) {
  TempDir commands;
  const std::string here = commands.path.string();
  write_command(commands.path / "lp", "#!/bin/sh\nPATH=/usr/bin:/bin\necho $$ > '" + here + "/pid'\n"
                                      "while read -r line; do sleep 0.01; done\ntouch '" + here + "/printed'\n");
  std::vector<Step> steps(whole_run().begin(), whole_run().begin() + 14);
  steps.push_back(key("the puzzle in a file? (Y or N) ", "N"));
  steps.push_back({"copies of the puzzle do you want to print? ", "200"});
  PtyChild::Options o = options();
  o.environment = {"PATH=" + here};
  PtyChild child(o);
  answer(child, steps);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!std::filesystem::exists(commands.path / "pid") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(200ms);
  child.type("n\x03");
  ASSERT_TRUE(child.expect("*Control C*\r\n"));
  const Finished end = child.finish();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_status, 130);
  expect_restored(child);
  EXPECT_TRUE(process_group_gone(std::stoi(read_file(commands.path / "pid"))));
  EXPECT_FALSE(std::filesystem::exists(commands.path / "printed"));
}

// The interrupt key while a page file waits for its reader: a FIFO that
// nobody opens, and one whose reader takes no bytes (a picture is more
// than its pipe holds). The run ends at once, the FIFO stays as it was and
// no new file is left beside it.
TEST_F(UnixTerminal, TheInterruptKeyEndsAWaitForAFifosReader) {
  for (const bool reader_opens : {false, true}) {
    SCOPED_TRACE(reader_opens ? "a reader that never reads" : "no reader");
    TempDir here;
    const std::string name = reader_opens ? "stuck.png" : "unread.txt";
    ASSERT_EQ(::mkfifo((here.path / name).c_str(), 0600), 0);
    std::vector<Step> steps(whole_run().begin(), whole_run().begin() + 15);
    // A page of this size is more than a pipe holds.
    steps[0].answer = "20";
    steps[1].answer = "16";
    steps.push_back({"receive the puzzle.\r\n", name});
    PtyChild::Options o = options();
    o.directory = here.path;
    PtyChild child(o);
    answer(child, steps);
    ASSERT_TRUE(child.expect(name + "\r\n"));
    int reader = -1;
    if (reader_opens) reader = ::open((here.path / name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    expect_waiting(child);
    child.type("\x03");
    ASSERT_TRUE(child.next_is("*Control C*\r\n"));
    const Finished end = child.finish();
    if (reader >= 0) ::close(reader);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exit_status, 130);
    expect_restored(child);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(here.path))
      left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{name});
    EXPECT_TRUE(std::filesystem::is_fifo(here.path / name));
  }
}

// Every signal whose default action ends the process gives the terminal
// back: most end the run with 128 + the signal, the faults end it by their
// own default action.
TEST_F(UnixTerminal, EverySignalThatEndsTheProcessGivesTheTerminalBack) {
  // A fault's core dump is not wanted here.
  const rlimit no_core{0, 0};
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &no_core), 0);
  struct Row {
    int number;
    bool fault;
  };
  std::vector<Row> rows = {{SIGHUP, false},  {SIGINT, false},    {SIGQUIT, false}, {SIGTERM, false},
                           {SIGUSR1, false}, {SIGUSR2, false},   {SIGALRM, false}, {SIGVTALRM, false},
                           {SIGPROF, false}, {SIGXCPU, false},   {SIGIO, false},   {SIGPWR, false},
                           {SIGRTMIN, false}, {SIGRTMAX, false}, {SIGILL, true},   {SIGABRT, true},
                           {SIGSYS, true},   {SIGTRAP, true}};
#if !defined(__SANITIZE_ADDRESS__)
  // The sanitizers own these in their build.
  for (const int number : {SIGSEGV, SIGBUS, SIGFPE}) rows.push_back({number, true});
#endif
  for (const Row& row : rows) {
    SCOPED_TRACE(strsignal(row.number));
    PtyChild child(options());
    ASSERT_TRUE(child.expect("WIDTH OF THE PUZZLE?\r\n"));
    child.type_slowly("1");
    child.send_signal(row.number);
    const Finished end = child.finish();
    if (row.fault) {
      EXPECT_FALSE(end.exited);
      EXPECT_EQ(end.signal, row.number);
    } else {
      EXPECT_TRUE(end.exited);
      EXPECT_EQ(end.exit_status, 128 + row.number);
    }
    EXPECT_EQ(child.rest(), "1");
    expect_restored(child);
  }
}

}  // namespace
}  // namespace lexiweave::testing
