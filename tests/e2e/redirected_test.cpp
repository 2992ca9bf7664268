// The built programs with redirected input, as a user runs them.
#include <gtest/gtest.h>

#include "output/page.h"
#include "support/program_run.h"
#include "support/answers.h"
#include "support/in_process_run.h"

namespace lexiweave {
namespace {

using namespace lexiweave::testing;

// A built program and the edition it must behave as; the edition also drives the in-process run
// that gives the expected output.
struct ProgramCase {
  const char* program;
  const Edition* edition;
};

const ProgramCase programs[] = {{LEXIWEAVE_K, &edition_k()}, {LEXIWEAVE_P, &edition_p()}};

// A directory with a stand-in lp first on PATH; each job lands in lp-job-N
// and lp's arguments in lp-args.
struct Workspace {
  // The members are ready before this body runs, so bin() can use dir although it is declared
  // last.
  Workspace() {
    std::filesystem::create_directory(bin());
    // The script counts the jobs already there, so the first becomes lp-job-1 and the second
    // lp-job-2. lp-args is overwritten by each job and ends up with the last one's arguments. The
    // names are relative, so the files land in the folder the program runs in.
    write_file(bin() / "lp",
               "#!/bin/sh\n"
               "n=$(ls lp-job-* 2>/dev/null | wc -l)\n"
               "echo \"$@\" > lp-args\n"
               "cat > lp-job-$((n + 1))\n");
    std::filesystem::permissions(bin() / "lp", std::filesystem::perms::owner_all);
  }
  std::filesystem::path bin() const { return dir.path / "bin"; }
  std::string path_with_lp() const { return bin().string() + ":" + std::getenv("PATH"); }
  std::vector<std::string> jobs() const {
    std::vector<std::string> out;
    // Counts up to the first missing number, so the jobs come back in the order they were printed.
    for (int n = 1; std::filesystem::exists(dir.path / ("lp-job-" + std::to_string(n))); ++n)
      out.push_back(read_file(dir.path / ("lp-job-" + std::to_string(n))));
    return out;
  }
  Finished run(const char* program, const std::string& input) const {
    return run_program_file(program, dir.path, input, path_with_lp());
  }
  TempDir dir;
};

// Asks for the puzzle in a file and 2 copies, then the solution in a file and 1 copy. The small
// "y" must count as a Y, or there would be no solution.txt.
const std::string example = answer_lines({"(any key)", "12", "10", "3", "ANIMALS", "tiger", "horse", "cat", "N", "Y", "Y",
                                   "Y", "puzzle.txt", "2", "y", "solution.txt", "1"});

TEST(Programs, CompleteRunMatchesTheDialogByteForByte) {
  for (const auto& [program, edition] : programs) {
    Workspace w;
    const Finished got = w.run(program, example);
    // The same answers run inside the test give the expected screen and files, so nothing of the
    // puzzle is written down here.
    const RunResult want = run_script(example, *edition);
    EXPECT_EQ(got.status(), 0) << program;
    EXPECT_EQ(got.out, want.screen) << program;
    const std::string puzzle = read_file(w.dir.path / "puzzle.txt");
    const std::string solution = read_file(w.dir.path / "solution.txt");
    EXPECT_EQ(puzzle, want.files.at("puzzle.txt"));
    EXPECT_EQ(solution, want.files.at("solution.txt"));
    EXPECT_TRUE(puzzle.ends_with("\f"));
    EXPECT_NE(puzzle.find("LEXIWEAVE (TM) " + std::string(edition->version_text) + "\r\n"), std::string::npos);
    // Two copies are one job with the page in it twice; the solution is a second job.
    EXPECT_EQ(w.jobs(), (std::vector<std::string>{puzzle + puzzle, solution})) << program;
    EXPECT_EQ(read_file(w.dir.path / "lp-args"), "-s -o cpi=12 -o lpi=6\n");
  }
}

TEST(Programs, SameAnswersGiveTheSamePuzzleFromAPipeWithCrLf) {
  std::string crlf_script;
  // Each line end becomes CR LF. Were the CR kept as part of an answer, the words would change and
  // the page would go to a file named "puzzle.txt\r".
  for (char c : example) crlf_script += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Workspace a, b;
  a.run(LEXIWEAVE_K, example);
  b.run(LEXIWEAVE_K, crlf_script);
  EXPECT_EQ(read_file(a.dir.path / "puzzle.txt"), read_file(b.dir.path / "puzzle.txt"));
  // Two empty pages would be equal as well, so the comparison above needs this.
  EXPECT_FALSE(read_file(a.dir.path / "puzzle.txt").empty());
}

// Answers that come a line at a time through a pipe, as from a slow
// program, give the run an answers file gives.
TEST(Programs, AnswersFedSlowlyThroughAPipeGiveTheSameRun) {
  Workspace from_file, from_pipe;
  const Finished want = from_file.run(LEXIWEAVE_K, example);
  ChildOptions slowly;
  slowly.program = LEXIWEAVE_K;
  slowly.input = example;
  slowly.late_input_lines = std::chrono::milliseconds(3);
  slowly.folder = from_pipe.dir.path;
  slowly.path_variable = from_pipe.path_with_lp();
  const Finished got = run_child(slowly);
  EXPECT_EQ(got.status(), 0);
  EXPECT_EQ(got.out, want.out);
  EXPECT_EQ(read_file(from_pipe.dir.path / "puzzle.txt"), read_file(from_file.dir.path / "puzzle.txt"));
  EXPECT_EQ(from_pipe.jobs(), from_file.jobs());

  // Lines after the last answer meet a program that has ended.
  Workspace early;
  // Only the folder and the input change. The lp found is still the one in from_pipe, but it
  // writes its jobs to the folder it is run in.
  slowly.folder = early.dir.path;
  slowly.input = example + answer_lines(std::vector<std::string>(20, "more"));
  EXPECT_EQ(run_child(slowly).status(), 0);
}

// CAT lies along CATS in the same direction; the solution traces it with
// single strokes (a doubled "-" used to print as a Z between the letters).
TEST(Programs, WordAlongAPlacedWordLeavesNoStrayByteOnTheSolution) {
  struct Case {
    int repositions;
    std::vector<std::string> trace;  // the lines of the word, after the margin
  };
  // Without an R the word runs down, its strokes on lines between the letters; after 14 it runs
  // across on one line. So both kinds of stroke are tried.
  const Case cases[] = {{0, {"C", "|", "A", "|", "T", "|", "S"}}, {14, {"C-A-T-S"}}};
  for (const Case& c : cases) {
    // "12 10 2" answers three questions with one line: the two sizes and the number of words.
    std::string script = answer_lines({"go", "12 10 2", "H", "cats", "cat", "N", "N"});
    for (int i = 0; i < c.repositions; ++i) script += answer_lines({"R"});
    // Y accepts the arrangement, N and 0 leave the puzzle unwritten and unprinted, and the rest
    // puts the solution in ps0.txt alone.
    script += answer_lines({"Y", "N", "0", "Y", "ps0.txt", "0"});
    Workspace w;
    ASSERT_EQ(w.run(LEXIWEAVE_P, script).status(), 0);
    const std::string solution = read_file(w.dir.path / "ps0.txt");
    // The grid lies between the title and "Here is". The text looked for has 6 characters, so + 5
    // starts on its last newline, which passes the check below and is not collected.
    const std::size_t grid = solution.find(" H\r\n\r\n") + 5;
    std::string seen;
    for (const char byte : solution.substr(grid, solution.find("Here is") - grid)) {
      EXPECT_TRUE(byte == '\r' || byte == '\n' || (byte >= ' ' && byte <= '~')) << c.repositions << " " << solution;
      // A Z is printable and passes the check above, but it is not collected, so the stroke it
      // replaced is missed. With both strokes of CAT doubled (45 + 45 = 90, the code of Z),
      // "CZAZT-S" would give "CAT-S" instead of "C-A-T-S".
      if (std::string_view("CATS-|").find(byte) != std::string_view::npos) seen += byte;
    }
    std::string trace;
    for (const std::string& line : c.trace) trace += line;
    EXPECT_EQ(seen, trace) << solution;
  }
}

TEST(Programs, AbortLeavesNoPageAndNoJob) {
  for (const auto& [program, edition] : programs) {
    Workspace w;
    // The answers after A would make a page and a print job if the run went on past the abort.
    const Finished got =
        w.run(program, answer_lines({"k", "12", "10", "2", "H", "lion", "puma", "N", "N", "A", "Y", "page", "1"}));
    EXPECT_EQ(got.status(), 0);
    // The last A is the echoed answer; no further question may follow it.
    EXPECT_TRUE(got.out.ends_with("A - TO ABORT - A\r\n"));
    EXPECT_FALSE(std::filesystem::exists(w.dir.path / "page"));
    EXPECT_TRUE(w.jobs().empty());
  }
}

TEST(Programs, InputEndingEarlyExitsWithStatusOne) {
  for (const auto& [program, edition] : programs) {
    Workspace w;
    // Three words are announced and one is given, so the input ends while the second is asked for.
    const Finished got = w.run(program, answer_lines({"k", "12", "10", "3", "H", "lion"}));
    EXPECT_EQ(got.status(), 1);
    EXPECT_TRUE(got.out.ends_with("2 INPUT ERROR; REDO\r\n\r\nTHE INPUT HAS ENDED; NO PUZZLE WAS MADE.\r\n"));
  }
  Workspace w;
  // With no input at all, even the first question has no answer.
  const Finished empty = run_program_file(LEXIWEAVE_K, w.dir.path, "");
  EXPECT_EQ(empty.status(), 1);
}

TEST(Programs, FullDiskAndMissingFoldersAreReported) {
  Workspace w;
  // The two failures differ: /dev/full opens and then refuses the data, while a file in a missing
  // folder cannot be opened. After either one the question about copies still comes, and the run
  // ends with status 0.
  const Finished got = w.run(LEXIWEAVE_K, answer_lines({"k", "12", "10", "2", "H", "lion", "puma", "N", "N", "Y", "Y",
                                                      "/dev/full", "0", "Y", "no/such/folder/page", "0"}));
  EXPECT_EQ(got.status(), 0);
  EXPECT_NE(got.out.find("/dev/full\r\nCan't write /dev/full!!\r\nHow many copies"), std::string::npos);
  EXPECT_NE(got.out.find("no/such/folder/page\r\nCan't open no/such/folder/page!!\r\nHow many copies"),
            std::string::npos);
}

TEST(Programs, MissingOrFailingLpIsReportedAndTheRunGoesOn) {
  Workspace w;
  // The puzzle goes to a file and one copy is asked for; the solution is only printed, twice. So
  // both jobs meet the broken lp.
  const std::string script =
      answer_lines({"k", "12", "10", "2", "H", "lion", "puma", "N", "N", "Y", "Y", "page", "1", "N", "2"});
  // No lp at all: a PATH with nothing on it.
  std::filesystem::remove(w.bin() / "lp");
  Finished got = run_program_file(LEXIWEAVE_K, w.dir.path, script, w.bin().string());
  EXPECT_EQ(got.status(), 0);
  EXPECT_NE(got.out.find("print? 1\r\nCan't print the puzzle!!\r\n"), std::string::npos) << got.out;
  EXPECT_TRUE(got.out.ends_with("print? 2\r\nCan't print the solution!!\r\n"));
  EXPECT_FALSE(read_file(w.dir.path / "page").empty());

  // The script needs nothing from PATH: /bin/sh is named in full and exit is built into the shell.
  // As lp reads nothing, the program must also outlast a pipe that nobody reads.
  write_file(w.bin() / "lp", "#!/bin/sh\nexit 3\n");  // dies before reading
  std::filesystem::permissions(w.bin() / "lp", std::filesystem::perms::owner_all);
  got = run_program_file(LEXIWEAVE_K, w.dir.path, script, w.bin().string());
  EXPECT_EQ(got.status(), 0);
  EXPECT_TRUE(got.out.ends_with("print? 2\r\nCan't print the solution!!\r\n"));
}

// The command line: --help and --version alone answer on standard output
// without a dialog; anything else is refused on standard error with the
// usage and status 2, naming the first argument not understood.
TEST(Programs, TheCommandLine) {
  TempDir dir;
  const auto run = [&](const char* program, std::vector<std::string> arguments) {
    ChildOptions options;
    options.program = program;
    options.arguments = std::move(arguments);
    // An answer is ready, so a dialog started by mistake would have something to read and would
    // show up in the output.
    options.input = "g\n";
    options.folder = dir.path;
    options.path_variable = std::getenv("PATH");
    options.stderr_mode = StderrMode::captured;
    return run_child(options);
  };
  for (const ProgramCase& p : programs) {
    const std::string name(p.edition->program_name);
    SCOPED_TRACE(name);
    const std::string usage_start = "Usage: " + name + " [--help | --version]\n";

    Finished got = run(p.program, {"--help"});
    EXPECT_TRUE(got.exited);
    EXPECT_EQ(got.exit_status, 0);
    EXPECT_TRUE(got.out.starts_with(usage_start)) << got.out;
    EXPECT_NE(got.out.find("terminal"), std::string::npos);
    EXPECT_TRUE(got.out.ends_with("man 6 " + name + "\n"));
    EXPECT_EQ(got.err, "");

    got = run(p.program, {"--version"});
    EXPECT_EQ(got.exit_status, 0);
    // LEXIWEAVE_VERSION is joined to the literals around it, so it must be a string literal
    // itself. The release and the edition's text on the screens are two separate things.
    EXPECT_EQ(got.out, name + " " LEXIWEAVE_VERSION "\nIts screens show the dialog's edition text \"" +
                           std::string(p.edition->version_text) + "\".\n");
    EXPECT_EQ(got.err, "");

    // An option counts only when it stands alone and in full. After a good --help, the second
    // argument is the one named, even if it is --version or repeats the first; with "x" in front,
    // "x" is named. An empty argument is refused too and shown as ''.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"-h"}, "-h"},
        {{"--versio"}, "--versio"},
        {{""}, ""},
        {{"--help", "x"}, "x"},
        {{"x", "--help"}, "x"},
        {{"--help", "--version"}, "--version"},
        {{"--version", "--version"}, "--version"},
    };
    for (const auto& [arguments, named] : refused) {
      SCOPED_TRACE(named);
      got = run(p.program, arguments);
      EXPECT_TRUE(got.exited);
      EXPECT_EQ(got.exit_status, 2);
      // Nothing may reach standard output, not even the help when a valid --help comes before the
      // bad argument.
      EXPECT_EQ(got.out, "");
      EXPECT_TRUE(got.err.starts_with(name + ": unknown argument '" + named + "'\n" + usage_start)) << got.err;
    }
  }
}

}  // namespace
}  // namespace lexiweave
