// Both programs printing through a real CUPS server: a private cupsd per test
// (tests/cups/private-cupsd.sh), raw queues whose jobs a capture backend
// saves as files, and the built programs run with redirected answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* const fixture_script = LEXIWEAVE_CUPS_FIXTURE;

struct Edition {
  const char* name;
  const char* program;
};
const Edition edition_k{"k", LEXIWEAVE_K};
const Edition edition_p{"p", LEXIWEAVE_P};

void PrintTo(const Edition& edition, std::ostream* out) { *out << "lexiweave-" << edition.name; }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string repeated(const std::string& bytes, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += bytes;
  return all;
}

// This process's environment, with `settings` ("NAME=value") in place of
// anything that chooses a print server, a destination or a user's CUPS files.
std::vector<std::string> environment_with(const std::vector<std::string>& settings) {
  const auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> dropped = {
      "LPDEST",    "PRINTER",         "CUPS_SERVER", "CUPS_SERVERROOT",
      "CUPS_USER", "CUPS_ENCRYPTION", "HOME"};
  for (const std::string& setting : settings) dropped.push_back(name_of(setting));
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (std::find(dropped.begin(), dropped.end(), name_of(text)) == dropped.end())
      env.push_back(text);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

struct Launch {
  std::vector<std::string> argv;
  std::vector<std::string> env;
  fs::path directory = "/";
  fs::path input = "/dev/null";
  fs::path output = "/dev/null";
  fs::path errors = "/dev/null";
  // Standard error shares standard output, as on one terminal.
  bool errors_to_output = false;
  // A server must not outlive a test process that crashes.
  bool dies_with_parent = false;
};

// Starts the child; -1 when fork fails. A child that cannot be set up or
// executed exits with 127.
pid_t launch(const Launch& how) {
  std::vector<char*> argv;
  for (const std::string& arg : how.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& entry : how.env) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid != 0) return pid;
#ifdef __linux__
  if (how.dies_with_parent) ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
  const auto redirect = [](const fs::path& path, int fd, int flags) {
    const int opened = ::open(path.c_str(), flags, 0644);
    if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(127);
    ::close(opened);
  };
  redirect(how.input, STDIN_FILENO, O_RDONLY);
  redirect(how.output, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  if (how.errors_to_output) {
    if (::dup2(STDOUT_FILENO, STDERR_FILENO) < 0) ::_exit(127);
  } else {
    redirect(how.errors, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  }
  if (::chdir(how.directory.c_str()) != 0) ::_exit(127);
  environ = env.data();
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// The child's wait status, or nothing when it was still running after
// `limit` (it is then killed and reaped).
std::optional<int> wait_bounded(pid_t pid, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return std::nullopt;
    }
    std::this_thread::sleep_for(5ms);
  }
}

struct Finished {
  int exit_status = -1;  // -1: killed, timed out or not started
  std::string output;
  std::string errors;
};

Finished run_to_end(Launch how, const fs::path& capture_stem, Clock::duration limit) {
  how.output = capture_stem.string() + ".out";
  how.errors = capture_stem.string() + ".err";
  Finished finished;
  const pid_t pid = launch(how);
  if (pid < 0) return finished;
  const std::optional<int> status = wait_bounded(pid, limit);
  if (status && WIFEXITED(*status)) finished.exit_status = WEXITSTATUS(*status);
  finished.output = read_file(how.output);
  finished.errors = read_file(how.errors);
  return finished;
}

// Whether this machine has CUPS; the reason when not.
std::optional<std::string> cups_missing() {
  const fs::path scratch =
      fs::temp_directory_path() / ("lexiweave-cups-check." + std::to_string(::getpid()));
  Launch how;
  how.argv = {"/bin/sh", fixture_script, "check"};
  how.env = environment_with({});
  const Finished check = run_to_end(how, scratch, 10s);
  fs::remove(scratch.string() + ".out");
  fs::remove(scratch.string() + ".err");
  if (check.exit_status == 0) return std::nullopt;
  return check.errors.empty() ? std::string("the CUPS check did not run") : check.errors;
}

// A folder of our own for one test: the server's files, the queues' jobs
// and the programs' pages. The socket path must stay short (108 bytes).
fs::path make_test_folder() {
  std::string base = "/tmp";
  if (const char* tmp = std::getenv("TMPDIR");
      tmp != nullptr && *tmp == '/' && std::strlen(tmp) < 60)
    base = tmp;
  std::string name = base + "/lexiweave-cups.XXXXXX";
  if (::mkdtemp(name.data()) == nullptr) return {};
  return name;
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

  // The environment of a client of this server; `settings` come on top.
  std::vector<std::string> client_environment(std::vector<std::string> settings = {}) const {
    settings.push_back("CUPS_SERVER=" + socket());
    settings.push_back("CUPS_SERVERROOT=" + (folder_ / "client").string());
    settings.push_back("HOME=" + (folder_ / "home").string());
    settings.push_back("LC_ALL=C");  // lp's and lpstat's texts untranslated
    return environment_with(settings);
  }

  void start() {
    ASSERT_NO_FATAL_FAILURE(script({"prepare", folder_.string()}));
    Launch how;
    how.argv = {"/bin/sh", fixture_script, "serve", folder_.string()};
    how.env = environment_with({});
    how.errors = folder_ / "log" / "cupsd.err";
    how.dies_with_parent = true;
    pid_ = launch(how);
    ASSERT_GT(pid_, 0) << "cannot start cupsd";
    // Ready in well under a second; allow a slow machine ten.
    const auto deadline = Clock::now() + 10s;
    // lpstat -r says "not running" with status 0; lpstat -o fails instead.
    while (tool({"lpstat", "-o"}).exit_status != 0) {
      int status = 0;
      const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
      if (ended != 0) pid_ = -1;  // reaped: nothing left to stop
      ASSERT_EQ(ended, 0) << "cupsd ended at start-up:\n"
                          << read_file(folder_ / "log" / "cupsd.err")
                          << read_file(folder_ / "log" / "error_log");
      ASSERT_LT(Clock::now(), deadline) << "cupsd does not answer on " << socket();
      std::this_thread::sleep_for(20ms);
    }
  }

  // Idempotent; a server that does not end on SIGTERM is killed.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!wait_bounded(pid_, 10s)) ADD_FAILURE() << "cupsd had to be killed";
    pid_ = -1;
  }

  void add_queue(const std::string& queue, bool as_default) {
    std::vector<std::string> args = {"add-queue", folder_.string(), queue};
    if (as_default) args.push_back("default");
    ASSERT_NO_FATAL_FAILURE(script(args));
  }

  // Waits until the server has no job left to do and returns the bytes of
  // every job the queue received, oldest first.
  std::vector<std::string> finished_jobs(const std::string& queue) {
    const auto deadline = Clock::now() + 20s;
    for (;;) {
      const Finished pending = tool({"lpstat", "-o"});
      if (pending.exit_status == 0 && pending.output.empty()) break;
      if (Clock::now() >= deadline) {
        ADD_FAILURE() << "jobs still pending after 20 s:\n" << pending.output << pending.errors;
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
    EXPECT_EQ(std::count(completed.output.begin(), completed.output.end(), '\n'),
              static_cast<long>(files.size()))
        << "the server's finished jobs:\n"
        << completed.output;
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
    Launch how;
    how.argv = args;
    how.env = environment_with({});
    const Finished done = run_to_end(how, folder_ / "script", 30s);
    ASSERT_EQ(done.exit_status, 0) << args[2] << " failed:\n" << done.output << done.errors;
  }

  Finished tool(const std::vector<std::string>& argv) const {
    Launch how;
    how.argv = argv;
    how.env = client_environment();
    return run_to_end(how, folder_ / "tool", 10s);
  }

  fs::path folder_;
  pid_t pid_ = -1;
};

// What to answer for one page: a file name (none: no file) and the copies.
struct PageAnswers {
  std::string file;
  std::string copies;
};

std::string answers(const PageAnswers& puzzle, const PageAnswers& solution) {
  std::string text = "go\n12\n10\n3\nANIMALS\ntiger\nhorse\ncat\nN\nY\nY\n";
  for (const PageAnswers* page : {&puzzle, &solution}) {
    text += page->file.empty() ? "N\n" : "Y\n" + page->file + "\n";
    text += page->copies + "\n";
  }
  return text;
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
  void start_server(const Edition& edition) {
    edition_ = edition;
    if (const std::optional<std::string> missing = cups_missing()) {
      const char* required = std::getenv("LEXIWEAVE_REQUIRE_CUPS");
      if (required != nullptr && std::string(required) == "1")
        FAIL() << "LEXIWEAVE_REQUIRE_CUPS=1, but no print server can run here: " << *missing;
      GTEST_SKIP() << "no print server to test against: " << *missing;
    }
    folder_ = make_test_folder();
    ASSERT_FALSE(folder_.empty()) << "cannot make a temporary folder";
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
    if (!folder_.empty()) {
      std::error_code ignored;
      fs::remove_all(folder_, ignored);
    }
  }

  PrivateCupsd& server() { return *server_; }
  fs::path pages() const { return folder_ / "pages"; }

  // Runs the edition's program on `text` as its whole standard input.
  Finished run_program(const std::string& text, const std::vector<std::string>& settings = {},
                       bool errors_to_output = false) {
    const fs::path input = folder_ / "answers.txt";
    write_file(input, text);
    Launch how;
    how.argv = {edition_.program};
    how.env = server_->client_environment(settings);
    how.directory = pages();
    how.input = input;
    how.errors_to_output = errors_to_output;
    Finished finished = run_to_end(how, folder_ / "program", 60s);
    last_errors_ = finished.errors;
    return finished;
  }

  // The two pages as a run with no printing writes them to files.
  std::pair<std::string, std::string> reference_pages() {
    const Finished run =
        run_program(answers({"reference-puzzle.txt", "0"}, {"reference-solution.txt", "0"}));
    EXPECT_EQ(run.exit_status, 0);
    std::pair<std::string, std::string> pages_read = {
        read_file(pages() / "reference-puzzle.txt"), read_file(pages() / "reference-solution.txt")};
    EXPECT_TRUE(ends_with(pages_read.first, "\f") && ends_with(pages_read.second, "\f"))
        << "a page ends with a form feed";
    return pages_read;
  }

  Edition edition_ = edition_k;
  fs::path folder_;
  std::optional<PrivateCupsd> server_;
  std::string last_errors_;
};

// lp's request id ("request id is main-1 (1 file(s))") must not reach the
// screen: the answers after each copies question follow it directly.
void expect_quiet_console(const Finished& run, const std::string& puzzle_copies,
                          const std::string& solution_copies) {
  EXPECT_EQ(run.output.find("request id"), std::string::npos);
  EXPECT_NE(
      run.output.find(puzzle_copies_question + puzzle_copies + "\r\n" + solution_file_question),
      std::string::npos)
      << run.output;
  EXPECT_TRUE(ends_with(run.output, solution_copies_question + solution_copies + "\r\n"))
      << run.output;
  EXPECT_EQ(run.output.find("Can't"), std::string::npos) << run.output;
}

class CupsPrinting : public CupsTest, public ::testing::TestWithParam<Edition> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(start_server(GetParam()));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(server().add_queue("main", true));
  }
  void TearDown() override { finish(HasFailure()); }
};

TEST_P(CupsPrinting, EachPagesCopiesAreOneJob) {
  const Finished run = run_program(answers({"puzzle.txt", "3"}, {"solution.txt", "1"}));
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
  const Finished run = run_program(answers({"prn:", "2"}, {"LST:", "0"}));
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
  const Finished run = run_program(answers({"puzzle.txt", "0"}, {"solution.txt", "-2"}));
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
                        public ::testing::TestWithParam<std::tuple<Edition, const char*>> {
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
      run_program(answers({"puzzle.txt", "1"}, {"solution.txt", "2"}), {variable + "=second"});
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

// Ways a job cannot be submitted; the run must report them and go on.
enum class Unreachable { no_default_destination, unknown_lpdest, server_stopped };

class CupsUnreachable : public CupsTest,
                        public ::testing::TestWithParam<std::tuple<Edition, Unreachable>> {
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

  const Finished run = run_program(answers({"puzzle.txt", "1"}, {"solution.txt", "1"}), settings);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find(puzzle_copies_question + "1\r\nCan't print the puzzle!!\r\n" +
                            solution_file_question),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(
      ends_with(run.output, solution_copies_question + "1\r\nCan't print the solution!!\r\n"))
      << run.output;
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
  const Finished run = run_program(answers({"", "1"}, {"", "0"}), settings, true);
  EXPECT_EQ(run.exit_status, 0);
  const std::size_t answer = run.output.find(puzzle_copies_question + "1\r\n");
  const std::size_t complaint = run.output.find("lp:");
  const std::size_t report = run.output.find("Can't print the puzzle!!\r\n");
  ASSERT_NE(answer, std::string::npos) << run.output;
  ASSERT_NE(complaint, std::string::npos) << run.output;
  EXPECT_LT(answer, complaint) << run.output;
  EXPECT_LT(complaint, report) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Editions, CupsUnreachable,
                         ::testing::Combine(::testing::Values(edition_k, edition_p),
                                            ::testing::Values(Unreachable::no_default_destination,
                                                              Unreachable::unknown_lpdest,
                                                              Unreachable::server_stopped)),
                         unreachable_test_name);

}  // namespace
