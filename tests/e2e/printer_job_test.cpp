// A printer command that hangs, dies, ignores signals or is missing, and
// signals that end the run while a job is fed: the run is never held up for
// longer than the job's limit, why a job failed is said on standard error,
// no half-fed job is ever submitted, and nothing the program started is
// left running. The printer code is the same in both editions, so one
// edition is tried.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/posix_devices.h"
#include "support/answers.h"
#include "support/program_run.h"
#include "support/string_streams.h"

namespace lexiweave {
namespace {

using testing::ChildOptions;
using testing::answer_lines;
using testing::Finished;
using testing::StderrMode;
using testing::TempDir;

// The whole dialog, with `copies` copies of the puzzle and none of the
// solution.
std::string printing(const std::string& copies) {
  return answer_lines({"", "12", "10", "3", "ANIMALS", "tiger", "horse", "cat", "N", "Y", "Y", "N",
                 copies, "N", "0"});
}

const std::string limit_variable = "LEXIWEAVE_LP_TIMEOUT=2";

class PrinterJob : public ::testing::Test {
 protected:
  // A stand-in for lp, alone on the program's PATH, with $here its folder.
  // It notes its process (the leader of its group) in `pid`; `started`
  // appears when it runs. The bodies write `eof` once their input has ended.
  void stand_in_lp(const std::string& body) {
    testing::write_command(commands.path / "lp",
                           "#!/bin/sh\nPATH=/usr/bin:/bin\nhere='" + commands.path.string() +
                               "'\necho $$ > \"$here/pid\"\ntouch \"$here/started\"\n" + body +
                               "\n");
  }

  ChildOptions options(const std::string& input) const {
    ChildOptions o;
    o.program = LEXIWEAVE_K;
    o.input = input;
    o.folder = work.path;
    o.path_variable = commands.path.string();
    o.environment = {limit_variable};
    o.stderr_mode = StderrMode::captured;
    return o;
  }

  Finished run(const ChildOptions& o) {
    const Finished r = testing::run_child(o);
    EXPECT_FALSE(r.timed_out) << "the program did not end by itself";
    EXPECT_EQ(r.signal, 0) << "the program died of a signal instead of ending";
    return r;
  }

  bool lp_saw_the_end() const { return std::filesystem::exists(commands.path / "eof"); }

  // Every process of the stand-in's group is gone (none: it never ran).
  void expect_nothing_left() const {
    const std::filesystem::path pid_file = commands.path / "pid";
    if (!std::filesystem::exists(pid_file)) return;
    const pid_t lp = std::stoi(testing::read_file(pid_file));
    EXPECT_TRUE(testing::process_group_gone(lp)) << "lp or a process it started is still running";
  }

  TempDir work;
  TempDir commands;
};

// Each failure is said on standard error, then in the dialog, and the run
// goes on to the solution's question.
TEST_F(PrinterJob, AFailingJobIsSaidWhyAndTheRunGoesOn) {
  struct Case {
    const char* what;
    const char* body;  // null: no lp at all; "": a file lp that is not executable
    const char* copies;
    const char* reason;
    double at_least_seconds;
    std::vector<std::string> inside;  // the command the program runs in
  };
  // Only the descriptors of the standard streams and of the signal watch's
  // pipe fit under this limit: the pipe to lp does not. The sanitizers'
  // runtime needs descriptors of its own, so it is not tried under them.
  const std::vector<std::string> few_descriptors = {"/bin/sh", "-c", "ulimit -n 5; exec \"$0\""};
#ifdef __SANITIZE_ADDRESS__
  constexpr bool descriptors_of_its_own = true;
#else
  constexpr bool descriptors_of_its_own = false;
#endif
  const Case cases[] = {
      {"lp missing", nullptr, "1", "No such file or directory", 0, {}},
      {"lp not executable", "", "1", "Permission denied", 0, {}},
      {"lp exits 1", "cat >/dev/null; exit 1", "400", "exited with status 1", 0, {}},
      {"lp sleeps for ever, the job in the pipe", "exec sleep 100000", "1",
       "no progress for 2 s", 2, {}},
      {"lp sleeps for ever, the pipe full", "exec sleep 100000", "400", "no progress for 2 s", 2, {}},
      {"lp ignores INT and TERM", "trap '' INT TERM; while :; do sleep 1; done", "400",
       "no progress for 2 s", 4, {}},
      {"lp reads all, then hangs", "cat >/dev/null; echo > \"$here/eof\"; exec sleep 100000", "400",
       "no progress for 2 s", 2, {}},
      {"no free descriptor", "cat >/dev/null", "1", "Too many open files", 0, few_descriptors},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.inside.empty() && descriptors_of_its_own) continue;
    for (const char* name : {"lp", "pid", "eof", "started"})
      std::filesystem::remove(commands.path / name);
    if (c.body == nullptr) {
    } else if (*c.body == 0) {
      testing::write_file(commands.path / "lp", "#!/bin/sh\nexit 0\n");
    } else {
      stand_in_lp(c.body);
    }
    ChildOptions o = options(printing(c.copies));
    o.stderr_mode = StderrMode::with_stdout;
    o.inside = c.inside;
    const auto start = std::chrono::steady_clock::now();
    const Finished r = run(o);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.out.find(std::string("print? ") + c.copies + "\r\nlexiweave-k: lp: " + c.reason +
                         "\nCan't print the puzzle!!\r\nDo you want to put the solution"),
              std::string::npos)
        << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
    EXPECT_EQ(r.out.find("lexiweave-k:"), r.out.rfind("lexiweave-k:")) << "one line per failure";
    EXPECT_GE(seconds, c.at_least_seconds);
    EXPECT_LT(seconds, c.at_least_seconds + 5) << "the job's limit did not hold";
    expect_nothing_left();
  }
}

// lp that is fed slowly while a signal comes: the run ends with 128 + the
// signal at once (within the 2 s between TERM and KILL when lp ignores
// TERM), lp never sees the end of its input, so no cut job is printed, and
// nothing of it is left.
TEST_F(PrinterJob, ASignalWhileAJobIsFedCancelsIt) {
  struct Case {
    const char* what;
    const char* body;
    int signal;
    double within_seconds;
  };
  const char* slow_reader = "while IFS= read -r line; do sleep 0.01; done; echo > \"$here/eof\"";
  const Case cases[] = {
      {"TERM", slow_reader, SIGTERM, 1},
      {"HUP", slow_reader, SIGHUP, 1},
      {"INT", slow_reader, SIGINT, 1},
      {"QUIT", slow_reader, SIGQUIT, 1},
      {"TERM, lp hung", "exec sleep 100000", SIGTERM, 1},
      {"TERM, lp ignoring it", "trap '' INT TERM; while :; do sleep 1; done", SIGTERM, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"pid", "eof", "started"}) std::filesystem::remove(commands.path / name);
    stand_in_lp(c.body);
    ChildOptions o = options(printing("32767"));
    o.environment = {};  // the default limit: only the signal may end the job
    o.signal_when.file = commands.path / "started";
    o.signal_when.number = c.signal;
    const Finished r = run(o);
    EXPECT_EQ(r.exit_status, 128 + c.signal);
    EXPECT_GE(r.seconds_after_signal, 0);
    EXPECT_LT(r.seconds_after_signal, c.within_seconds);
    EXPECT_FALSE(lp_saw_the_end()) << "a cut job was submitted";
    EXPECT_EQ(r.out.find("Can't print"), std::string::npos);
    EXPECT_EQ(r.err, "") << "a signal is no failure to report";
    expect_nothing_left();
  }
}

// The start of the run owns its signals and children: a blocked TERM is
// unblocked, an ignored HUP stays ignored, and an ignored SIGCHLD (whose
// waits would fail) does not pass a failed job off as printed.
TEST_F(PrinterJob, WhatTheProgramInheritsDoesNotChangeTheJob) {
  struct Case {
    const char* what;
    std::vector<int> ignored;
    std::vector<int> blocked;
    int signal;  // sent once lp has started; 0: none
    const char* body;
    int status;
    bool printed;
  };
  const std::string whole_job = "sleep 0.3; cat > \"$here/job\"";
  const Case cases[] = {
      {"TERM blocked", {}, {SIGTERM}, SIGTERM, "exec sleep 100000", 143, false},
      {"HUP ignored", {SIGHUP}, {}, SIGHUP, whole_job.c_str(), 0, true},
      {"SIGCHLD ignored, lp fails", {SIGCHLD}, {}, 0, "cat >/dev/null; exit 1", 0, false},
      {"SIGCHLD ignored, lp works", {SIGCHLD}, {}, 0, whole_job.c_str(), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"pid", "eof", "started", "job"})
      std::filesystem::remove(commands.path / name);
    stand_in_lp(c.body);
    ChildOptions o = options(printing("2"));
    o.ignored_signals = c.ignored;
    o.blocked_signals = c.blocked;
    if (c.signal != 0) {
      o.signal_when.file = commands.path / "started";
      o.signal_when.number = c.signal;
    }
    const Finished r = run(o);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(std::filesystem::exists(commands.path / "job"), c.printed);
    if (c.status == 0) {
      EXPECT_EQ(r.out.find("Can't print") == std::string::npos, c.printed);
      EXPECT_EQ(r.err.empty(), c.printed) << r.err;
    }
    if (c.printed) {
      const std::string job = testing::read_file(commands.path / "job");
      EXPECT_EQ(job.size() % 2, 0u);
      EXPECT_EQ(job.substr(0, job.size() / 2), job.substr(job.size() / 2));
      EXPECT_TRUE(job.ends_with('\f'));
    }
    expect_nothing_left();
  }
}

// The printer stream itself, as the run drops it: a job closed normally is
// submitted, one dropped unclosed (as when an error unwinds the run) is
// cancelled before lp sees the end of its input.
TEST_F(PrinterJob, AJobDroppedUnclosedIsCancelledNotSubmitted) {
  stand_in_lp("cat > \"$here/job\"; echo > \"$here/eof\"");
  const std::string path = std::getenv("PATH");
  ::setenv("PATH", commands.path.c_str(), 1);
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "dropped");
    for (const char* name : {"pid", "eof", "started", "job"})
      std::filesystem::remove(commands.path / name);
    StringSink errors;
    PosixDevices devices("lexiweave-k", errors);
    auto job = devices.open_printer(PageExtent{});
    job->write(std::string(100000, 'x'));  // more than is held back: lp starts
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(std::filesystem::exists(commands.path / "job") &&
             std::filesystem::file_size(commands.path / "job") > 0) &&
           std::chrono::steady_clock::now() < deadline)
      ::usleep(5000);
    if (closed) {
      EXPECT_TRUE(job->close());
    }
    job.reset();
    EXPECT_EQ(lp_saw_the_end(), closed);
    expect_nothing_left();
  }
  ::setenv("PATH", path.c_str(), 1);
}

TEST(PrinterJobLimit, TheVariableTakesWholeSecondsFrom1To3600) {
  using std::chrono::seconds;
  struct Case {
    const char* value;
    seconds limit;
  };
  const Case cases[] = {
      {"2", seconds(2)},      {"1", seconds(1)},      {"3600", seconds(3600)},
      {"0120", seconds(120)}, {nullptr, seconds(60)}, {"", seconds(60)},
      {"0", seconds(60)},     {"3601", seconds(60)},  {"-5", seconds(60)},
      {"+5", seconds(60)},    {"2.5", seconds(60)},   {" 2", seconds(60)},
      {"2s", seconds(60)},    {"abc", seconds(60)},   {"99999999999999999999", seconds(60)},
  };
  EXPECT_EQ(lp_progress_limit, seconds(60));
  for (const Case& c : cases)
    EXPECT_EQ(lp_progress_limit_from(c.value), c.limit) << (c.value ? c.value : "(unset)");
}

}  // namespace
}  // namespace lexiweave
