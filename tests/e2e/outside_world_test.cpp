// The real programs against a hostile outside world: a full disk, names
// that cannot be created, a print command that is missing, fails or dies,
// a closed or broken standard output, and input that ends early. Each run
// is bounded in time; a program that hangs fails its test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/answers.h"
#include "support/program_run.h"

namespace lexiweave {
namespace {

using testing::answer_lines;
using testing::Finished;
using testing::ChildOptions;
using testing::StdoutMode;
using testing::TempDir;
using testing::write_command;
using testing::write_file;

std::string file_bytes(const std::filesystem::path& path) { return testing::read_file(path); }

const std::string end_message = "\r\nTHE INPUT HAS ENDED; NO PUZZLE WAS MADE.\r\n";

// Up to the puzzle's file question; then the caller's answers.
std::vector<std::string> dialog_until_files() {
  return {"", "12", "10", "3", "ANIMALS", "tiger", "horse", "cat", "N", "Y", "Y"};
}

std::vector<std::string> with(std::vector<std::string> answers,
                              const std::vector<std::string>& more) {
  answers.insert(answers.end(), more.begin(), more.end());
  return answers;
}

// A folder for the run, and one for the commands on its PATH.
class OutsideWorld : public ::testing::Test {
 protected:
  Finished run(const std::string& input, StdoutMode mode = StdoutMode::captured,
               const char* program = LEXIWEAVE_K) {
    ChildOptions options;
    options.program = program;
    options.input = input;
    options.folder = work.path;
    options.path_variable = commands.path.string();
    options.stdout_mode = mode;
    Finished r = testing::run_child(options);
    EXPECT_FALSE(r.timed_out) << "the program did not end by itself";
    EXPECT_EQ(r.signal, 0) << "the program died of a signal";
    return r;
  }

  // A stand-in for lp, alone on the program's PATH; it finds its own tools.
  void stand_in_lp(const std::string& body) {
    write_command(commands.path / "lp", "#!/bin/sh\nPATH=/usr/bin:/bin\n" + body + "\n");
  }

  // The pages of a plain run, to compare against.
  std::pair<std::string, std::string> reference_pages(const char* program = LEXIWEAVE_K) {
    TempDir folder;
    ChildOptions options;
    options.program = program;
    options.input = answer_lines(with(dialog_until_files(), {"Y", "p.txt", "0", "Y", "s.txt", "0"}));
    options.folder = folder.path;
    options.path_variable = commands.path.string();
    const Finished r = testing::run_child(options);
    EXPECT_EQ(r.exit_status, 0);
    return {file_bytes(folder.path / "p.txt"), file_bytes(folder.path / "s.txt")};
  }

  TempDir work;
  TempDir commands;
};

TEST_F(OutsideWorld, FullDiskIsReportedAndTheRunGoesOn) {
  const Finished r = run(answer_lines(with(dialog_until_files(),
                                     {"Y", "/dev/full", "0", "Y", "solution.txt", "0"})));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.out.find("/dev/full\r\nCan't write /dev/full!!\r\n"
                       "How many copies of the puzzle do you want to print? "),
            std::string::npos);
  EXPECT_EQ(file_bytes(work.path / "solution.txt"), reference_pages().second);
}

TEST_F(OutsideWorld, NamesThatCannotBeCreatedAreReportedAndTheRunGoesOn) {
  std::filesystem::create_directory(work.path / "folder");
  const std::vector<std::string> names = {
      "no-such-folder/puzzle.txt", "", "folder", (work.path / "folder").string(), "folder/", ".",
      std::string(5000, 'n')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Finished r =
        run(answer_lines(with(dialog_until_files(), {"Y", name, "0", "Y", "solution.txt", "0"})));
    EXPECT_EQ(r.exit_status, 0);
    const std::string kept = name.substr(0, 511);
    EXPECT_NE(r.out.find("\r\n" + kept + "\r\nCan't open " + kept +
                         "!!\r\nHow many copies of the puzzle do you want to print? "),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(work.path / "no-such-folder"));
    EXPECT_TRUE(std::filesystem::is_directory(work.path / "folder"));
    EXPECT_TRUE(std::filesystem::is_empty(work.path / "folder"));
    EXPECT_TRUE(file_bytes(work.path / "solution.txt").ends_with('\f'));
  }
}

TEST_F(OutsideWorld, FileNameReachesTheFileSystemAsTypedWithoutAShell) {
  const std::string name = "$(touch injected);`touch injected` | lp";
  const Finished r = run(answer_lines(with(dialog_until_files(), {"Y", name, "0", "N", "0"})));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(file_bytes(work.path / name), reference_pages().first);
  EXPECT_FALSE(std::filesystem::exists(work.path / "injected"));
}

// Each stand-in is given one puzzle copy and many solution copies (more than
// a pipe holds), so that both a job that fits the pipe and one that blocks
// on a reader that has gone are tried.
TEST_F(OutsideWorld, PrintCommandThatFailsIsReportedAndTheRunGoesOn) {
  struct Case {
    const char* what;
    const char* body;  // "" for no lp on PATH at all
  };
  const Case cases[] = {
      {"lp missing from PATH", ""},
      {"lp exits non-zero", "cat >/dev/null; exit 3"},
      {"lp dies of a signal while fed", "head -c 100 >/dev/null; kill -KILL $$"},
      {"lp stops reading and exits 0", "head -c 100 >/dev/null; exit 0"},
      {"lp cannot be executed", "\xff\xfe not a script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(commands.path / "lp");
    if (std::string_view(c.what) == "lp cannot be executed")
      write_file(commands.path / "lp", c.body);
    else if (*c.body != 0)
      stand_in_lp(c.body);
    const Finished r = run(answer_lines(with(dialog_until_files(), {"N", "1", "N", "400"})));
    EXPECT_EQ(r.exit_status, 0);
    if (std::string_view(c.what) != "lp stops reading and exits 0") {
      EXPECT_NE(r.out.find("print? 1\r\nCan't print the puzzle!!\r\n"), std::string::npos);
    }
    EXPECT_NE(r.out.find("print? 400\r\nCan't print the solution!!\r\n"), std::string::npos);
    EXPECT_TRUE(r.out.ends_with("Can't print the solution!!\r\n"));
  }
}

TEST_F(OutsideWorld, WorkingPrintCommandGetsTheCopiesAsOneJobEach) {
  const std::string here = commands.path.string();
  stand_in_lp("printf '%s|' \"$@\" >> '" + here + "/args'; echo >> '" + here + "/args'; cat >> '" +
              here + "/jobs'");
  const auto [puzzle, solution] = reference_pages();
  std::filesystem::remove(commands.path / "args");
  std::filesystem::remove(commands.path / "jobs");
  const Finished r = run(answer_lines(with(dialog_until_files(), {"N", "2", "N", "1"})));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out.find("Can't"), std::string::npos);
  // Short pages: 12 characters to the inch fit 80 on A4, 6 lines to the
  // inch all lines on Letter.
  EXPECT_EQ(file_bytes(commands.path / "args"), "-s|-o|cpi=12|-o|lpi=6|\n-s|-o|cpi=12|-o|lpi=6|\n");
  EXPECT_EQ(file_bytes(commands.path / "jobs"), puzzle + puzzle + solution);
}

// Nothing can be shown, but the run still answers its script and writes its
// pages; a page file must not take the place of the missing screen. A
// closed standard output is a null one; a broken pipe is a lost screen
// (status 3).
TEST_F(OutsideWorld, ClosedOrBrokenStandardOutputEndsTheRunByItself) {
  const auto [puzzle, solution] = reference_pages();
  for (StdoutMode mode : {StdoutMode::closed, StdoutMode::broken_pipe}) {
    SCOPED_TRACE(mode == StdoutMode::closed ? "closed" : "broken pipe");
    std::filesystem::remove(work.path / "p.txt");
    std::filesystem::remove(work.path / "s.txt");
    const Finished r = run(
        answer_lines(with(dialog_until_files(), {"Y", "p.txt", "0", "Y", "s.txt", "0"})), mode);
    EXPECT_EQ(r.exit_status, mode == StdoutMode::broken_pipe ? 3 : 0);
    EXPECT_EQ(file_bytes(work.path / "p.txt"), puzzle);
    EXPECT_EQ(file_bytes(work.path / "s.txt"), solution);
    // And a run that meets the end of its input still ends with status 1.
    const Finished cut = run(answer_lines({"", "12", "10"}), mode);
    EXPECT_EQ(cut.exit_status, 1);
  }
}

// A few cuts through the real programs: each must end by itself with the
// right status and last message, and a page file is either absent or whole.
TEST_F(OutsideWorld, InputEndingEarlyEndsTheRealProgramsByThemselves) {
  for (const char* program : {LEXIWEAVE_K, LEXIWEAVE_P}) {
    SCOPED_TRACE(program);
    const auto [puzzle, solution] = reference_pages(program);
    const std::string full =
        answer_lines(with(dialog_until_files(), {"Y", "p.txt", "0", "Y", "s.txt", "0"}));
    struct Cut {
      std::string input;
      int status;
      std::string last;  // what the screen ends with
      bool puzzle_file;
    };
    const std::size_t at_file_name = full.find("p.txt");
    const std::vector<Cut> cuts = {
        {"", 1, end_message, false},
        {answer_lines({"", "12", "10"}), 1, end_message, false},
        {full.substr(0, full.find("cat")), 1, end_message, false},
        {full.substr(0, full.find("cat") + 1), 0,
         "How many copies of the solution do you want to print? ", false},
        {answer_lines(dialog_until_files()), 0, "How many copies of the solution do you want to print? ",
         false},
        {full.substr(0, at_file_name + 6), 0,
         "How many copies of the solution do you want to print? ", true},
        {full.substr(0, at_file_name + 5), 0,
         "How many copies of the solution do you want to print? ", true},
        {full.substr(0, full.size() - 3), 0, "s.txt\r\nHow many copies of the solution do you "
         "want to print? ", true},
    };
    for (const Cut& cut : cuts) {
      SCOPED_TRACE("cut after byte " + std::to_string(cut.input.size()));
      std::filesystem::remove(work.path / "p.txt");
      std::filesystem::remove(work.path / "s.txt");
      const Finished r = run(cut.input, StdoutMode::captured, program);
      EXPECT_EQ(r.exit_status, cut.status);
      EXPECT_TRUE(r.out.ends_with(cut.last)) << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
      EXPECT_EQ(std::filesystem::exists(work.path / "p.txt"), cut.puzzle_file);
      if (cut.puzzle_file) {
        EXPECT_EQ(file_bytes(work.path / "p.txt"), puzzle);
      }
      if (std::filesystem::exists(work.path / "s.txt")) {
        EXPECT_EQ(file_bytes(work.path / "s.txt"), solution);
      }
    }
  }
}

}  // namespace
}  // namespace lexiweave
