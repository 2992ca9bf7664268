// Both programs printing through a real CUPS server: a private cupsd per test
// (tests/cups/private-cupsd.sh), raw queues whose jobs a capture backend
// saves as files, and the built programs run with redirected answers.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "support/answers.h"
#include "support/files.h"
#include "support/program_run.h"
#include "support/responder.h"
#include "support/word_workloads.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using lexiweave::testing::ChildOptions;
using lexiweave::testing::Finished;
using lexiweave::testing::read_file;
using lexiweave::testing::StartedChild;
using lexiweave::testing::StderrMode;
using lexiweave::testing::StdoutMode;
using lexiweave::testing::write_file;

const char* const fixture_script = LEXIWEAVE_CUPS_FIXTURE;

// One of the built programs, by its edition's letter.
struct BuiltProgram {
  const char* name;
  const char* program;
};
const BuiltProgram edition_k{"k", LEXIWEAVE_K};
const BuiltProgram edition_p{"p", LEXIWEAVE_P};

void PrintTo(const BuiltProgram& edition, std::ostream* out) { *out << "lexiweave-" << edition.name; }

std::string repeated(const std::string& bytes, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += bytes;
  return all;
}

// A run of `command` in this process's environment, without anything that
// chooses a print server, a destination or a user's CUPS files, and with
// `settings` ("NAME=value") on top; standard error is captured.
ChildOptions clean_run(std::vector<std::string> command, const std::vector<std::string>& settings,
                       std::chrono::milliseconds limit) {
  ChildOptions options;
  options.program = command.front();
  options.arguments.assign(command.begin() + 1, command.end());
  options.unset = {"LPDEST", "PRINTER", "CUPS_SERVER", "CUPS_SERVERROOT", "CUPS_USER", "CUPS_ENCRYPTION", "HOME"};
  options.environment = settings;
  options.input_file = "/dev/null";
  options.stderr_mode = StderrMode::captured;
  options.limit = limit;
  return options;
}

// Whether this machine has CUPS; the reason when not.
std::optional<std::string> cups_missing() {
  const Finished check = lexiweave::testing::run_child(clean_run({"/bin/sh", fixture_script, "check"}, {}, 10s));
  if (check.exit_status == 0) return std::nullopt;
  return check.err.empty() ? std::string("the CUPS check did not run") : check.err;
}

// Where a test's own folder goes: the server's files, the queues' jobs and
// the programs' pages. The socket path must stay short (108 bytes).
fs::path short_temporary_base() {
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp == '/' && std::strlen(tmp) < 60)
    return tmp;
  return "/tmp";
}

// A cupsd of the test's own, listening on a socket in its folder.
class PrivateCupsd {
 public:
  explicit PrivateCupsd(fs::path folder) : folder_(std::move(folder)) {}
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;
  ~PrivateCupsd() { stop(); }

  const fs::path& folder() const { return folder_; }
  std::string socket() const { return (folder_ / "run" / "cups.sock").string(); }

  // A run of a client of this server; `settings` come on top.
  ChildOptions client_run(std::vector<std::string> command, std::vector<std::string> settings,
                          std::chrono::milliseconds limit) const {
    settings.push_back("CUPS_SERVER=" + socket());
    settings.push_back("CUPS_SERVERROOT=" + (folder_ / "client").string());
    settings.push_back("HOME=" + (folder_ / "home").string());
    settings.push_back("LC_ALL=C");  // lp's and lpstat's texts untranslated
    return clean_run(std::move(command), settings, limit);
  }

  void start() {
    ASSERT_NO_FATAL_FAILURE(script({"prepare", folder_.string()}));
    ChildOptions how = clean_run({"/bin/sh", fixture_script, "serve", folder_.string()}, {}, 0ms);
    how.stdout_mode = StdoutMode::file;
    how.stdout_file = "/dev/null";
    how.stderr_mode = StderrMode::file;
    how.stderr_file = folder_ / "log" / "cupsd.err";
    how.dies_with_parent = true;
    server_ = lexiweave::testing::start_child(how);
    ASSERT_GT(server_.pid, 0) << "cannot start cupsd";
    // Ready in well under a second; allow a slow machine ten.
    const auto deadline = Clock::now() + 10s;
    // lpstat -r says "not running" with status 0; lpstat -o fails instead.
    while (tool({"lpstat", "-o"}).exit_status != 0) {
      ASSERT_FALSE(lexiweave::testing::ended_child(server_)) << "cupsd ended at start-up:\n"
                          << read_file(folder_ / "log" / "cupsd.err")
                          << read_file(folder_ / "log" / "error_log");
      ASSERT_LT(Clock::now(), deadline) << "cupsd does not answer on " << socket();
      std::this_thread::sleep_for(20ms);
    }
  }

  // Idempotent; a server that does not end on SIGTERM is killed.
  void stop() {
    if (server_.pid <= 0) return;
    ::kill(server_.pid, SIGTERM);
    if (lexiweave::testing::wait_child(server_, 10s).timed_out) ADD_FAILURE() << "cupsd had to be killed";
  }

  void add_queue(const std::string& queue, bool as_default) {
    std::vector<std::string> args = {"add-queue", folder_.string(), queue};
    if (as_default) args.push_back("default");
    ASSERT_NO_FATAL_FAILURE(script(args));
  }

  // A queue that feeds plain text through CUPS's text filter to PDF.
  void add_pdf_queue(const std::string& queue, const std::string& media) {
    ASSERT_NO_FATAL_FAILURE(script({"add-pdf-queue", folder_.string(), queue, media}));
  }

  // Waits until the server has no job left to do and returns the bytes of
  // every job the queue received, oldest first.
  std::vector<std::string> finished_jobs(const std::string& queue) {
    const auto deadline = Clock::now() + 20s;
    for (;;) {
      const Finished pending = tool({"lpstat", "-o"});
      if (pending.exit_status == 0 && pending.out.empty()) break;
      if (Clock::now() >= deadline) {
        ADD_FAILURE() << "jobs still pending after 20 s:\n" << pending.out << pending.err;
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    std::vector<std::pair<long, fs::path>> files;
    for (const auto& entry : fs::directory_iterator(folder_ / "out" / queue)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("job-", 0) == 0 && entry.path().extension() == ".prn")
        files.emplace_back(std::stol(name.substr(4)), entry.path());
    }
    std::sort(files.begin(), files.end());
    // Every job the server finished must have reached the backend.
    const Finished completed = tool({"lpstat", "-W", "completed", "-o", queue});
    EXPECT_EQ(std::count(completed.out.begin(), completed.out.end(), '\n'),
              static_cast<long>(files.size()))
        << "the server's finished jobs:\n"
        << completed.out;
    std::vector<std::string> jobs;
    for (const auto& file : files) jobs.push_back(read_file(file.second));
    return jobs;
  }

  std::string logs() const {
    std::string text;
    for (const char* name : {"cupsd.err", "error_log"}) {
      const fs::path path = folder_ / "log" / name;
      if (fs::exists(path)) text += "--- " + path.string() + "\n" + read_file(path);
    }
    return text;
  }

 private:
  void script(std::vector<std::string> args) {
    args.insert(args.begin(), {"/bin/sh", fixture_script});
    const Finished done = lexiweave::testing::run_child(clean_run(args, {}, 30s));
    ASSERT_EQ(done.exit_status, 0) << args[2] << " failed:\n" << done.out << done.err;
  }

  Finished tool(const std::vector<std::string>& argv) const {
    return lexiweave::testing::run_child(client_run(argv, {}, 10s));
  }

  fs::path folder_;
  StartedChild server_;
};

// What to answer for one page: a file name (none: no file) and the copies.
struct PageAnswers {
  std::string file;
  std::string copies;
};

std::string answers(const PageAnswers& puzzle, const PageAnswers& solution) {
  std::vector<std::string> lines = {"go", "12", "10", "3", "ANIMALS", "tiger", "horse", "cat", "N", "Y", "Y"};
  for (const PageAnswers* page : {&puzzle, &solution}) {
    if (page->file.empty()) {
      lines.push_back("N");
    } else {
      lines.push_back("Y");
      lines.push_back(page->file);
    }
    lines.push_back(page->copies);
  }
  return lexiweave::testing::answer_lines(lines);
}

const std::string puzzle_copies_question = "How many copies of the puzzle do you want to print? ";
const std::string solution_copies_question =
    "How many copies of the solution do you want to print? ";
const std::string solution_file_question = "Do you want to put the solution in a file? (Y or N) ";

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class CupsTest {
 protected:
  void start_server(const BuiltProgram& edition) {
    edition_ = edition;
    if (const std::optional<std::string> missing = cups_missing()) {
      const char* required = std::getenv("LEXIWEAVE_REQUIRE_CUPS");
      if (required != nullptr && std::string(required) == "1")
        FAIL() << "LEXIWEAVE_REQUIRE_CUPS=1, but no print server can run here: " << *missing;
      GTEST_SKIP() << "no print server to test against: " << *missing;
    }
    dir_.emplace(short_temporary_base());
    folder_ = dir_->path;
    server_.emplace(folder_);
    ASSERT_NO_FATAL_FAILURE(server_->start());
    fs::create_directory(pages());
  }

  void finish(bool failed) {
    if (server_) {
      server_->stop();
      if (failed) std::cerr << server_->logs() << "--- last program's stderr\n" << last_errors_;
      server_.reset();
    }
    dir_.reset();
  }

  PrivateCupsd& server() { return *server_; }
  fs::path pages() const { return folder_ / "pages"; }

  // Runs the edition's program on `text` as its whole standard input.
  Finished run_built(const std::string& text, const std::vector<std::string>& settings = {},
                       bool errors_to_output = false) {
    ChildOptions how = server_->client_run({edition_.program}, settings, 60s);
    how.folder = pages();
    how.input_file = folder_ / "answers.txt";
    write_file(how.input_file, text);
    if (errors_to_output) how.stderr_mode = StderrMode::with_stdout;
    Finished finished = lexiweave::testing::run_child(how);
    last_errors_ = finished.err;
    return finished;
  }

  // The two pages as a run with no printing writes them to files.
  std::pair<std::string, std::string> reference_pages() {
    const Finished run =
        run_built(answers({"reference-puzzle.txt", "0"}, {"reference-solution.txt", "0"}));
    EXPECT_EQ(run.exit_status, 0);
    std::pair<std::string, std::string> pages_read = {
        read_file(pages() / "reference-puzzle.txt"), read_file(pages() / "reference-solution.txt")};
    EXPECT_TRUE(ends_with(pages_read.first, "\f") && ends_with(pages_read.second, "\f"))
        << "a page ends with a form feed";
    return pages_read;
  }

  BuiltProgram edition_ = edition_k;
  std::optional<lexiweave::testing::TempDir> dir_;
  fs::path folder_;  // dir_'s
  std::optional<PrivateCupsd> server_;
  std::string last_errors_;
};

// lp's request id ("request id is main-1 (1 file(s))") must not reach the
// screen: the answers after each copies question follow it directly.
void expect_quiet_console(const Finished& run, const std::string& puzzle_copies,
                          const std::string& solution_copies) {
  EXPECT_EQ(run.out.find("request id"), std::string::npos);
  EXPECT_NE(
      run.out.find(puzzle_copies_question + puzzle_copies + "\r\n" + solution_file_question),
      std::string::npos)
      << run.out;
  EXPECT_TRUE(ends_with(run.out, solution_copies_question + solution_copies + "\r\n"))
      << run.out;
  EXPECT_EQ(run.out.find("Can't"), std::string::npos) << run.out;
}

class CupsPrinting : public CupsTest, public ::testing::TestWithParam<BuiltProgram> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(start_server(GetParam()));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(server().add_queue("main", true));
  }
  void TearDown() override { finish(HasFailure()); }
};

TEST_P(CupsPrinting, EachPagesCopiesAreOneJob) {
  const Finished run = run_built(answers({"puzzle.txt", "3"}, {"solution.txt", "1"}));
  EXPECT_EQ(run.exit_status, 0);
  expect_quiet_console(run, "3", "1");

  const std::string puzzle = read_file(pages() / "puzzle.txt");
  const std::string solution = read_file(pages() / "solution.txt");
  ASSERT_TRUE(ends_with(puzzle, "\f") && ends_with(solution, "\f"));
  const std::vector<std::string> jobs = server().finished_jobs("main");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0], repeated(puzzle, 3));
  EXPECT_EQ(jobs[1], solution);
}

TEST_P(CupsPrinting, PrinterAsFileNameIsAJobOfItsOwn) {
  const auto [puzzle, solution] = reference_pages();
  const Finished run = run_built(answers({"prn:", "2"}, {"LST:", "0"}));
  EXPECT_EQ(run.exit_status, 0);
  expect_quiet_console(run, "2", "0");

  const std::vector<std::string> jobs = server().finished_jobs("main");
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0], puzzle);
  EXPECT_EQ(jobs[1], repeated(puzzle, 2));
  EXPECT_EQ(jobs[2], solution);
  EXPECT_FALSE(fs::exists(pages() / "prn:"));
  EXPECT_FALSE(fs::exists(pages() / "LST:"));
}

TEST_P(CupsPrinting, NoCopiesSendNoJob) {
  // A negative count prints nothing either.
  const Finished run = run_built(answers({"puzzle.txt", "0"}, {"solution.txt", "-2"}));
  EXPECT_EQ(run.exit_status, 0);
  expect_quiet_console(run, "0", "-2");
  EXPECT_TRUE(ends_with(read_file(pages() / "puzzle.txt"), "\f"));
  EXPECT_TRUE(ends_with(read_file(pages() / "solution.txt"), "\f"));
  EXPECT_TRUE(server().finished_jobs("main").empty());
}

INSTANTIATE_TEST_SUITE_P(Editions, CupsPrinting, ::testing::Values(edition_k, edition_p),
                         [](const auto& info) { return std::string(info.param.name); });

// LPDEST or PRINTER names a queue other than the default one.
class CupsDestination : public CupsTest,
                        public ::testing::TestWithParam<std::tuple<BuiltProgram, const char*>> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(start_server(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(server().add_queue("main", true));
    ASSERT_NO_FATAL_FAILURE(server().add_queue("second", false));
  }
  void TearDown() override { finish(HasFailure()); }
};

TEST_P(CupsDestination, JobsGoToTheNamedQueue) {
  const std::string variable = std::get<1>(GetParam());
  const Finished run =
      run_built(answers({"puzzle.txt", "1"}, {"solution.txt", "2"}), {variable + "=second"});
  EXPECT_EQ(run.exit_status, 0);
  expect_quiet_console(run, "1", "2");

  const std::vector<std::string> jobs = server().finished_jobs("second");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0], read_file(pages() / "puzzle.txt"));
  EXPECT_EQ(jobs[1], repeated(read_file(pages() / "solution.txt"), 2));
  EXPECT_TRUE(server().finished_jobs("main").empty());
}

INSTANTIATE_TEST_SUITE_P(Editions, CupsDestination,
                         ::testing::Combine(::testing::Values(edition_k, edition_p),
                                            ::testing::Values("LPDEST", "PRINTER")),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param);
                         });

// A queue on the text filter of cups-filters with its generic PDF printer,
// the way most printers take plain text: every copy of the 40 x 41 pages
// of the W2 workload must come out on a sheet of its own with no line
// wrapped, on A4 and on Letter.
class CupsTextFilter : public CupsTest, public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(start_server(edition_k));
    if (IsSkipped()) return;
    for (const char* needed : {"/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd",
                               "/usr/lib/cups/filter/texttopdf", "/usr/bin/pdftotext", "/usr/bin/pdfinfo"}) {
      if (fs::exists(needed)) continue;
      const char* required = std::getenv("LEXIWEAVE_REQUIRE_CUPS");
      if (required != nullptr && std::string(required) == "1")
        FAIL() << "LEXIWEAVE_REQUIRE_CUPS=1, but " << needed
               << " is missing (Debian: cups-filters, poppler-utils)";
      GTEST_SKIP() << needed << " is missing (Debian: cups-filters, poppler-utils)";
    }
    ASSERT_NO_FATAL_FAILURE(server().add_pdf_queue("text", GetParam()));
  }
  void TearDown() override { finish(HasFailure()); }

  Finished poppler(const std::string& tool, const std::string& pdf) {
    std::vector<std::string> command = {tool, pdf};
    if (tool == "pdftotext") command = {tool, "-layout", pdf, "-"};
    return lexiweave::testing::run_child(clean_run(command, {}, 20s));
  }
};

std::string trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  const std::size_t last = line.find_last_not_of(' ');
  return first == std::string::npos ? "" : line.substr(first, last - first + 1);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The text filter's embedded font carries no table back to characters:
// pdftotext gives each character shifted by one fixed amount, which the
// title line shows.
std::vector<std::string> unshifted_lines(const std::string& text) {
  std::vector<std::string> lines = lines_of(text);
  int shift = 0;
  for (const std::string& line : lines) {
    const std::string first = trimmed(line);
    if (first.empty()) continue;
    shift = 'L' - static_cast<unsigned char>(first[0]);  // "LEXIWEAVE (TM) ..."
    break;
  }
  for (std::string& line : lines) {
    for (char& c : line)
      if (c != ' ' && c != '\f') c = static_cast<char>(static_cast<unsigned char>(c) + shift);
    line = trimmed(line);
  }
  return lines;
}

// The grid's letter rows: all 79 columns of letters, dots, hyphens, blanks.
std::vector<std::string> letter_rows(const std::string& page) {
  std::vector<std::string> rows;
  for (std::string line : lines_of(page))
    if (line = trimmed(line); line.size() == 79 && line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ.- ") == std::string::npos)
      rows.push_back(line);
  return rows;
}

TEST_P(CupsTextFilter, EveryCopyOnOneSheetWithNoLineWrapped) {
  lexiweave::testing::Plan plan = lexiweave::testing::workload_plan('2', false);
  plan.puzzle_copies = "2";
  plan.solution_copies = "2";
  const Finished run = run_built(lexiweave::testing::run_plan(plan).input_read, {"LPDEST=text"});
  EXPECT_EQ(run.exit_status, 0);
  expect_quiet_console(run, "2", "2");

  const std::vector<std::string> jobs = server().finished_jobs("text");
  ASSERT_EQ(jobs.size(), 2u);
  const std::string size = std::string(GetParam()) == "A4" ? "595 x 842 pts (A4)" : "612 x 792 pts (letter)";
  const char* const names[] = {"puzzle.txt", "solution.txt"};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    const std::string page = read_file(pages() / names[i]);
    const fs::path pdf = folder_ / ("job-" + std::to_string(i) + ".pdf");
    write_file(pdf, jobs[i]);
    const Finished info = poppler("pdfinfo", pdf.string());
    ASSERT_EQ(info.exit_status, 0) << info.err;
    EXPECT_NE(info.out.find("Pages:           2\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Page size:       " + size + "\n"), std::string::npos) << info.out;

    const Finished text = poppler("pdftotext", pdf.string());
    ASSERT_EQ(text.exit_status, 0) << text.err;
    const std::vector<std::string> printed = unshifted_lines(text.out);
    const std::vector<std::string> rows = letter_rows(page);
    EXPECT_EQ(rows.size(), 41u);
    for (const std::string& row : rows)
      EXPECT_EQ(std::count(printed.begin(), printed.end(), row), 2) << "a copy lacks the whole row\n" << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Media, CupsTextFilter, ::testing::Values("A4", "Letter"),
                         [](const auto& info) { return std::string(info.param); });

// Ways a job cannot be submitted; the run must report them and go on.
enum class Unreachable { no_default_destination, unknown_lpdest, server_stopped };

class CupsUnreachable : public CupsTest,
                        public ::testing::TestWithParam<std::tuple<BuiltProgram, Unreachable>> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(start_server(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(
        server().add_queue("main", std::get<1>(GetParam()) != Unreachable::no_default_destination));
  }
  void TearDown() override { finish(HasFailure()); }
};

std::string unreachable_test_name(
    const ::testing::TestParamInfo<CupsUnreachable::ParamType>& info) {
  const Unreachable why = std::get<1>(info.param);
  const char* const name = why == Unreachable::no_default_destination ? "NoDefaultDestination"
                           : why == Unreachable::unknown_lpdest       ? "UnknownLpdest"
                                                                      : "ServerStopped";
  return std::string(std::get<0>(info.param).name) + "_" + name;
}

TEST_P(CupsUnreachable, CantPrintIsReportedAndTheRunGoesOn) {
  const Unreachable why = std::get<1>(GetParam());
  const auto [puzzle, solution] = reference_pages();
  std::vector<std::string> settings;
  if (why == Unreachable::unknown_lpdest) settings.push_back("LPDEST=nosuchqueue");
  if (why == Unreachable::server_stopped) server().stop();

  const Finished run = run_built(answers({"puzzle.txt", "1"}, {"solution.txt", "1"}), settings);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.out.find(puzzle_copies_question + "1\r\nCan't print the puzzle!!\r\n" +
                            solution_file_question),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(
      ends_with(run.out, solution_copies_question + "1\r\nCan't print the solution!!\r\n"))
      << run.out;
  EXPECT_EQ(read_file(pages() / "puzzle.txt"), puzzle);
  EXPECT_EQ(read_file(pages() / "solution.txt"), solution);
  if (why != Unreachable::server_stopped) {
    EXPECT_TRUE(server().finished_jobs("main").empty());
  }
}

// On one screen, what lp says about the failed job comes after the answer
// that asked for the job and before the program's own report.
TEST_P(CupsUnreachable, LpsComplaintFollowsTheAnswer) {
  if (std::get<1>(GetParam()) == Unreachable::server_stopped) server().stop();
  std::vector<std::string> settings;
  if (std::get<1>(GetParam()) == Unreachable::unknown_lpdest)
    settings.push_back("LPDEST=nosuchqueue");
  const Finished run = run_built(answers({"", "1"}, {"", "0"}), settings, true);
  EXPECT_EQ(run.exit_status, 0);
  const std::size_t answer = run.out.find(puzzle_copies_question + "1\r\n");
  const std::size_t complaint = run.out.find("lp:");
  const std::size_t report = run.out.find("Can't print the puzzle!!\r\n");
  ASSERT_NE(answer, std::string::npos) << run.out;
  ASSERT_NE(complaint, std::string::npos) << run.out;
  EXPECT_LT(answer, complaint) << run.out;
  EXPECT_LT(complaint, report) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Editions, CupsUnreachable,
                         ::testing::Combine(::testing::Values(edition_k, edition_p),
                                            ::testing::Values(Unreachable::no_default_destination,
                                                              Unreachable::unknown_lpdest,
                                                              Unreachable::server_stopped)),
                         unreachable_test_name);

}  // namespace
