// Runs a built program as a user would: standard input from a file, in a
// folder of its own, with a PATH of the test's choosing (a stand-in `lp`
// first on it, or none at all). The standard output is captured, closed or
// a broken pipe, and the program is never waited for without bound: one
// that has not ended in time is killed and reported as hung.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lexiweave::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh directory, removed with everything in it at the end.
struct TempDir {
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lexiweave-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

enum class StdoutMode {
  captured,     // a pipe that the test reads to the end
  closed,       // file descriptor 1 is not open in the program
  broken_pipe,  // a pipe whose reading end is already closed
};

struct ChildRun {
  bool hung = false;
  bool exited = false;
  int exit_status = -1;
  int signal = 0;
  std::string out;
};

struct ChildOptions {
  std::string program;
  std::string input;             // the bytes of standard input
  std::filesystem::path folder;  // the working folder; it must exist
  std::string path_variable;     // the PATH the program sees
  StdoutMode stdout_mode = StdoutMode::captured;
  std::chrono::milliseconds limit{20000};
};

// A stand-in command: an executable file.
inline void write_command(const std::filesystem::path& path, const std::string& bytes) {
  write_file(path, bytes);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

inline ChildRun run_child(const ChildOptions& options) {
  using Clock = std::chrono::steady_clock;
  ChildRun result;

  // Standard input comes from a file, as with "program < answers.txt".
  const std::filesystem::path input_path = options.folder / ".stdin";
  write_file(input_path, options.input);
  const int input_fd = ::open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (input_fd < 0) throw std::runtime_error("cannot open the input file");

  int out[2] = {-1, -1};
  if (options.stdout_mode != StdoutMode::closed && ::pipe2(out, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2 failed");
  if (options.stdout_mode == StdoutMode::broken_pipe) {
    ::close(out[0]);
    out[0] = -1;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input_fd, STDIN_FILENO);
  if (options.stdout_mode == StdoutMode::closed)
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
  else
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());

  // The program's own signal handling starts from the defaults.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigfillset(&defaults);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string_view(*e).substr(0, 5) != "PATH=") env_text.emplace_back(*e);
  env_text.push_back("PATH=" + options.path_variable);
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);

  std::string program = options.program;
  char* argv[] = {program.data(), nullptr};
  pid_t child = -1;
  const int error =
      ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(input_fd);
  if (out[1] >= 0) ::close(out[1]);
  if (error != 0) {
    if (out[0] >= 0) ::close(out[0]);
    throw std::runtime_error("posix_spawn failed");
  }

  const auto deadline = Clock::now() + options.limit;
  const auto left_ms = [&] {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(left < 0 ? 0 : left);
  };
  if (out[0] >= 0) {
    char buffer[65536];
    for (;;) {
      pollfd p{out[0], POLLIN, 0};
      const int ready = ::poll(&p, 1, left_ms());
      if (ready == 0) break;  // out of time
      if (ready < 0) continue;
      const ssize_t count = ::read(out[0], buffer, sizeof buffer);
      if (count <= 0) break;
      result.out.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(out[0]);
  }
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (left_ms() == 0) {
      result.hung = true;
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    ::usleep(2000);
  }
  if (!result.hung && WIFEXITED(status)) {
    result.exited = true;
    result.exit_status = WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal
  std::string screen;
};

// Runs program in dir with input as standard input. The environment is this
// process's, with PATH replaced when path is given.
inline ProgramResult run_program_file(const std::string& program, const std::filesystem::path& dir,
                                      const std::string& input, const std::string& path = "") {
  ChildOptions options;
  options.program = program;
  options.input = input;
  options.folder = dir;
  options.path_variable = path.empty() ? std::getenv("PATH") : path;
  const ChildRun run = run_child(options);
  ProgramResult result;
  result.status = run.exited ? run.exit_status : run.hung ? -1 : 128 + run.signal;
  result.screen = run.out;
  return result;
}

}  // namespace lexiweave::testing
