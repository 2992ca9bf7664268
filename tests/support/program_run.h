// Runs a built program as a user would: standard input from a file, in a
// folder of its own, with a PATH of the test's choosing (a stand-in `lp`
// first on it, or none at all). The standard output is captured, closed or
// a broken pipe, and the program is never waited for without bound: one
// that has not ended in time is killed and reported as hung. On request the
// standard error is captured too, the program runs as another user, under a
// file size limit, or inside a command that sets up its world (a private
// mount namespace). It may start with signals ignored or blocked, as under
// `trap '' HUP` or a parent that ignores SIGCHLD, and be sent a signal once a
// file appears (a stand-in `lp` that says it has started). Descriptors may
// come as a careless parent leaves them: a standard output that does not
// block, on a small pipe read slowly, or on /dev/full; a standard input that
// does not block, on a pipe whose lines come late.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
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
  full,         // /dev/full: every write fails with ENOSPC
  // A pipe of 4 KiB that does not block at the program's end (O_NONBLOCK)
  // and that the test reads a little at a time.
  slow_nonblocking_pipe,
};

struct ChildRun {
  bool hung = false;
  bool exited = false;
  int exit_status = -1;
  int signal = 0;
  std::string out;
  std::string err;  // standard error, when captured
  // From the signal of ChildOptions::signal_when to the program's end; -1
  // when it was never sent.
  double seconds_after_signal = -1;
};

// A signal sent to the program once a file exists.
struct SignalWhen {
  std::filesystem::path file;  // empty: never
  int number = 0;
};

// A user and group to run the program as, through setpriv, with no
// supplementary groups.
struct RunAs {
  uid_t uid;
  gid_t gid;
};

struct ChildOptions {
  std::string program;
  std::string input;             // the bytes of standard input
  std::filesystem::path folder;  // the working folder; it must exist
  std::string path_variable;     // the PATH the program sees
  StdoutMode stdout_mode = StdoutMode::captured;
  std::chrono::milliseconds limit{20000};
  bool capture_stderr = false;   // otherwise it is the test's own
  std::optional<RunAs> run_as;   // the program must be readable by that user
  // RLIMIT_FSIZE in bytes, as `ulimit -f` sets it in 1024-byte blocks.
  std::optional<rlim_t> file_size_limit;
  // A command that runs the program: it gets the program's path as its last
  // argument (e.g. unshare with a shell script that ends in "$1").
  std::vector<std::string> inside;
  // Called with all of standard output so far, whenever more of it came;
  // a test can act on a question the moment it is on the screen.
  std::function<void(const std::string& screen)> on_output;
  // More of the environment, as "NAME=VALUE" (PATH is path_variable).
  std::vector<std::string> environment;
  // Standard error into the standard output's pipe, where the order of the
  // two shows (instead of capture_stderr).
  bool stderr_to_stdout = false;
  // Ignored, or blocked, when the program starts; every other signal has
  // its default action and is not blocked.
  std::vector<int> ignored_signals;
  std::vector<int> blocked_signals;
  SignalWhen signal_when;
  // Standard input through a pipe that does not block at the program's end
  // (O_NONBLOCK), each line written only after this wait; otherwise it is a
  // file.
  std::chrono::milliseconds late_input_lines{0};
};

// Whether no process of the group (a stand-in `lp` and whatever it
// started, as it runs in a group of its own) is still running. One that was
// killed a moment ago may still be on its way out, so this waits a little;
// a zombie left for init to reap counts as gone.
inline bool process_group_gone(pid_t group) {
  const auto running = [group] {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      // After the command's parentheses: state, parent, group.
      const std::string stat = read_file(entry.path() / "stat");
      const std::size_t end = stat.rfind(')');
      if (end == std::string::npos) continue;
      std::istringstream fields(stat.substr(end + 1));
      char state = 0;
      long parent = 0;
      long its_group = 0;
      if (fields >> state >> parent >> its_group && its_group == group && state != 'Z') return true;
    }
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (running()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::usleep(10000);
  }
  return true;
}

// A stand-in command: an executable file.
inline void write_command(const std::filesystem::path& path, const std::string& bytes) {
  write_file(path, bytes);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

inline ChildRun run_child(const ChildOptions& options) {
  using Clock = std::chrono::steady_clock;
  ChildRun result;

  // Standard input comes from a file, as with "program < answers.txt", or
  // from a pipe fed late.
  const bool late_input = options.late_input_lines.count() > 0;
  int input_fd = -1;
  int feed_fd = -1;
  if (late_input) {
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    ::fcntl(in[0], F_SETFL, O_NONBLOCK);
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    input_fd = in[0];
    feed_fd = in[1];
  } else {
    const std::filesystem::path input_path = options.folder / ".stdin";
    write_file(input_path, options.input);
    input_fd = ::open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (input_fd < 0) throw std::runtime_error("cannot open the input file");
  }

  int out[2] = {-1, -1};
  if (options.stdout_mode == StdoutMode::full) {
    out[1] = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (out[1] < 0) throw std::runtime_error("cannot open /dev/full");
  } else if (options.stdout_mode != StdoutMode::closed && ::pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  int err[2] = {-1, -1};
  if (options.capture_stderr && ::pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2 failed");
  if (options.stdout_mode == StdoutMode::broken_pipe) {
    ::close(out[0]);
    out[0] = -1;
  }
  const bool slow_reader = options.stdout_mode == StdoutMode::slow_nonblocking_pipe;
  if (slow_reader) {
    ::fcntl(out[0], F_SETPIPE_SZ, 4096);
    ::fcntl(out[1], F_SETFL, O_NONBLOCK);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input_fd, STDIN_FILENO);
  if (options.stdout_mode == StdoutMode::closed)
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
  else
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (options.capture_stderr) posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  if (options.stderr_to_stdout && out[1] >= 0)
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());

  // The program's own signal handling starts from the defaults, but for
  // what the test asks. An ignored signal can only be inherited: this
  // process ignores it for the moment of the spawn.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigfillset(&defaults);
  for (const int number : options.ignored_signals) sigdelset(&defaults, number);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int number : options.blocked_signals) sigaddset(&blocked, number);
  posix_spawnattr_setsigmask(&attributes, &blocked);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<struct sigaction> own(options.ignored_signals.size());
  for (std::size_t i = 0; i < own.size(); ++i) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(options.ignored_signals[i], &ignore, &own[i]);
  }

  std::vector<std::string> env_text = options.environment;
  env_text.push_back("PATH=" + options.path_variable);
  const auto replaced = [&](std::string_view entry) {
    for (const std::string& e : env_text)
      if (entry.substr(0, e.find('=') + 1) == e.substr(0, e.find('=') + 1)) return true;
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e)
    if (!replaced(*e)) env_text.emplace_back(*e);
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);

  std::vector<std::string> words = options.inside;
  if (options.run_as) {
    words.insert(words.end(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(options.run_as->uid),
                               "--regid=" + std::to_string(options.run_as->gid), "--clear-groups",
                               "--"});
  }
  words.push_back(options.program);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // The child inherits the limit; this process has it only for the spawn.
  rlimit found{};
  if (options.file_size_limit) {
    ::getrlimit(RLIMIT_FSIZE, &found);
    rlimit lowered = found;
    lowered.rlim_cur = *options.file_size_limit;
    if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) throw std::runtime_error("setrlimit failed");
  }
  pid_t child = -1;
  const int error = ::posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), env.data());
  if (options.file_size_limit) ::setrlimit(RLIMIT_FSIZE, &found);
  for (std::size_t i = 0; i < own.size(); ++i)
    ::sigaction(options.ignored_signals[i], &own[i], nullptr);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(input_fd);
  if (out[1] >= 0) ::close(out[1]);
  if (err[1] >= 0) ::close(err[1]);
  if (error != 0) {
    if (out[0] >= 0) ::close(out[0]);
    if (err[0] >= 0) ::close(err[0]);
    if (feed_fd >= 0) ::close(feed_fd);
    throw std::runtime_error("posix_spawn failed");
  }

  const auto deadline = Clock::now() + options.limit;
  const auto left_ms = [&] {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(left < 0 ? 0 : left);
  };
  bool signal_pending = !options.signal_when.file.empty();
  Clock::time_point signal_sent;
  // Looked at often while the signal is still to be sent.
  const auto next_look_ms = [&] {
    if (signal_pending && std::filesystem::exists(options.signal_when.file)) {
      ::kill(child, options.signal_when.number);
      signal_sent = Clock::now();
      signal_pending = false;
    }
    return signal_pending ? std::min(left_ms(), 5) : left_ms();
  };
  // The late input, line by line: the next line goes once its time has come.
  std::size_t fed = 0;
  auto next_line_at = Clock::now() + options.late_input_lines;
  const auto feed = [&] {
    if (feed_fd < 0 || Clock::now() < next_line_at) return;
    const std::size_t line_end = options.input.find('\n', fed);
    const std::size_t end = line_end == std::string::npos ? options.input.size() : line_end + 1;
    // A program that ends before its input does must not end the test by
    // SIGPIPE.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    const ssize_t count = ::write(feed_fd, options.input.data() + fed, end - fed);
    const bool reader_gone = count < 0 && errno == EPIPE;
    if (reader_gone) {
      const timespec no_wait{};
      ::sigtimedwait(&pipe_signal, nullptr, &no_wait);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (count > 0) fed += static_cast<std::size_t>(count);
    if (fed == end) next_line_at = Clock::now() + options.late_input_lines;
    if (fed == options.input.size() || reader_gone) {
      ::close(feed_fd);
      feed_fd = -1;
    }
  };
  const auto wait_ms = [&] {
    const int look_ms = next_look_ms();
    if (feed_fd < 0) return look_ms;
    const auto until_line =
        std::chrono::duration_cast<std::chrono::milliseconds>(next_line_at - Clock::now()).count();
    return std::max(0, std::min(look_ms, static_cast<int>(until_line) + 1));
  };
  // Both outputs are read as they come, so that neither pipe can fill up
  // and stop the program (but for a slow reader, whose point that is).
  {
    char buffer[65536];
    pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&result.out, &result.err};
    for (;;) {
      feed();
      if (p[0].fd < 0 && p[1].fd < 0 && feed_fd < 0) break;
      const int ready = ::poll(p, 2, wait_ms());
      if (ready == 0 && left_ms() == 0) break;  // out of time
      if (ready <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (p[i].fd < 0 || p[i].revents == 0) continue;
        const bool slowly = i == 0 && slow_reader;
        if (slowly) ::usleep(3000);
        const ssize_t count = ::read(p[i].fd, buffer, slowly ? 256 : sizeof buffer);
        if (count <= 0) {
          ::close(p[i].fd);
          p[i].fd = -1;
          continue;
        }
        into[i]->append(buffer, static_cast<std::size_t>(count));
        if (i == 0 && options.on_output) options.on_output(result.out);
      }
    }
    for (const pollfd& q : p)
      if (q.fd >= 0) ::close(q.fd);
    if (feed_fd >= 0) ::close(feed_fd);
  }
  int status = 0;
  for (;;) {
    next_look_ms();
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
  if (!options.signal_when.file.empty() && !signal_pending)
    result.seconds_after_signal = std::chrono::duration<double>(Clock::now() - signal_sent).count();
  if (!result.hung && WIFEXITED(status)) {
    result.exited = true;
    result.exit_status = WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// Whom a test whose point is a permission runs the program as. Root may
// write everything, so under root it is nobody (65534:65534) through
// setpriv; any other user is tried as itself.
struct PermissionUser {
  std::optional<RunAs> run_as;  // none: the user running the tests
  std::string unavailable;      // why it cannot be done here; empty when it can
  std::string who;              // for the test's log
};

inline PermissionUser permission_user() {
  PermissionUser user;
  if (::geteuid() != 0) {
    user.who = "the user running the tests (uid " + std::to_string(::geteuid()) + ")";
    return user;
  }
  user.run_as = RunAs{65534, 65534};
  user.who = "uid 65534 through setpriv, as the tests run as root";
  TempDir folder;
  std::filesystem::permissions(folder.path, std::filesystem::perms::owner_all |
                                                std::filesystem::perms::group_read |
                                                std::filesystem::perms::group_exec |
                                                std::filesystem::perms::others_read |
                                                std::filesystem::perms::others_exec);
  ChildOptions options;
  options.program = "/bin/true";
  options.folder = folder.path;
  options.path_variable = "/usr/bin:/bin";
  options.run_as = user.run_as;
  options.capture_stderr = true;
  options.limit = std::chrono::milliseconds(5000);
  try {
    const ChildRun run = run_child(options);
    if (!run.exited || run.exit_status != 0)
      user.unavailable = "setpriv cannot run a command as uid 65534 here: " + run.err;
  } catch (const std::exception& e) {
    user.unavailable = std::string("setpriv cannot be started: ") + e.what();
  }
  return user;
}

// A copy of program in folder, which any user may then read and search, so
// that another user can run it.
inline std::string copy_for_any_user(const std::string& program,
                                     const std::filesystem::path& folder) {
  using std::filesystem::perms;
  const perms readable = perms::owner_all | perms::group_read | perms::group_exec |
                         perms::others_read | perms::others_exec;
  std::filesystem::permissions(folder, readable);
  const std::filesystem::path copy = folder / std::filesystem::path(program).filename();
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(copy, readable);
  return copy.string();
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
