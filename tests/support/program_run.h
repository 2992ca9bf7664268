// The one way the tests run a built program (or any command): in a folder
// of its own, with the environment and PATH of the test's choosing (a
// stand-in `lp` first on PATH, or none at all), standard input from bytes,
// from a file or from a pipe fed slowly, standard output and standard error
// captured, sent to files, closed or a broken pipe. A run is never waited
// for without bound: the child and everything it started run in a process
// group of their own, and one that has not ended in time is killed with all
// of it and reported as timed out. A pseudo-terminal as the controlling
// terminal, and a job-control parent, are in pty_child.h. On request it
// runs as another user, under a file size limit, or inside a command that
// sets up its world (a private mount namespace). Descriptors may also come
// as a careless parent leaves them: a standard output that does not block,
// on a small pipe read slowly, or on /dev/full; a standard input that does
// not block, on a pipe whose lines come late.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/files.h"

extern char** environ;

namespace lexiweave::testing {

enum class StdoutMode {
  captured,     // a pipe that the test reads to the end
  closed,       // file descriptor 1 is not open in the program
  broken_pipe,  // a pipe whose reading end is already closed
  file,         // into ChildOptions::stdout_file
  full,         // /dev/full: every write fails with ENOSPC
  // A pipe of 4 KiB that does not block at the program's end (O_NONBLOCK)
  // and that the test reads a little at a time.
  slow_nonblocking_pipe,
};

enum class StderrMode {
  inherited,  // the test's own
  captured,   // a pipe that the test reads to the end, into Finished::err
  with_stdout,  // shares standard output, as on one terminal
  file,       // into ChildOptions::stderr_file
  // A pipe that is full when the program starts and that nobody reads: a
  // write there waits for ever (run_child; start_child: /dev/null).
  stuck_pipe,
};

// How a run of a built program ended: the one record of every launch.
struct Finished {
  bool timed_out = false;  // still running at the limit: it and its group were killed
  bool exited = false;
  int exit_status = -1;  // when exited
  int signal = 0;        // the signal that ended it, when it did not exit
  std::string out;       // standard output, when captured
  std::string err;       // standard error, when captured
  double wall_seconds = 0;
  double cpu_seconds = 0;  // user and system time
  long max_rss_kib = 0;
  long page_faults = 0;
  // From the signal of ChildOptions::signal_when to the program's end; -1
  // when it was never sent.
  double seconds_after_signal = -1;

  // The exit status, or 128 + the signal; -1 when it did not end in time.
  int status() const { return timed_out ? -1 : exited ? exit_status : 128 + signal; }

  void take_wait_status(int wait_status) {
    exited = WIFEXITED(wait_status);
    if (exited) exit_status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) signal = WTERMSIG(wait_status);
  }
  void take_usage(const rusage& usage) {
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    max_rss_kib = usage.ru_maxrss;
    page_faults = usage.ru_minflt + usage.ru_majflt;
  }
};

// A signal sent to the program once a file exists, or once standard output
// (captured) shows a text, and then after a delay.
struct SignalWhen {
  std::filesystem::path file;  // empty (and no text): never
  int number = 0;
  std::string shown;
  std::chrono::milliseconds after{0};

  bool wanted() const { return !file.empty() || !shown.empty(); }
};

// A user and group to run the program as, through setpriv, with no
// supplementary groups.
struct RunAs {
  uid_t uid;
  gid_t gid;
};

struct ChildOptions {
  std::string program;                  // a path, or a name looked up on PATH
  std::vector<std::string> arguments;   // after the program's name
  std::filesystem::path folder = "/";   // the working folder; it must exist
  // The PATH the program sees; empty: this process's.
  std::string path_variable;
  // "NAME=VALUE" entries, each replacing its name, and names to remove.
  std::vector<std::string> environment;
  std::vector<std::string> unset;
  // Standard input: these bytes (through a file, as with "program <
  // answers.txt"), or the file input_file when it is set.
  std::string input;
  std::filesystem::path input_file;
  // When above zero, standard input is a pipe fed a line of input at a
  // time, this long after the line before, and closed after the last.
  std::chrono::milliseconds late_input_lines{0};
  // That pipe does not block at the program's end (O_NONBLOCK), as a
  // careless parent may leave it.
  bool nonblocking_input = false;
  StdoutMode stdout_mode = StdoutMode::captured;
  std::filesystem::path stdout_file;
  StderrMode stderr_mode = StderrMode::inherited;
  std::filesystem::path stderr_file;
  std::chrono::milliseconds limit{20000};
  // The child gets SIGTERM when the test process dies (a server must not
  // outlive a crashed test).
  bool dies_with_parent = false;
  // Run as another user; the program must be readable by that user.
  std::optional<RunAs> run_as;
  // RLIMIT_FSIZE in bytes, as `ulimit -f` sets it in 1024-byte blocks.
  std::optional<rlim_t> file_size_limit;
  // Ignored, or blocked, when the program starts (as under `trap '' HUP`, or
  // a parent that blocks SIGCHLD); every other signal has its default
  // action and is not blocked.
  std::vector<int> ignored_signals;
  std::vector<int> blocked_signals;
  // A signal sent to the program once a file exists (a stand-in `lp` that
  // says it has started).
  SignalWhen signal_when;
  // A command that runs the program: it gets the program and its arguments
  // last (e.g. unshare with a shell script that ends in "$@").
  std::vector<std::string> inside;
  // Called with all of standard output so far, whenever more of it came;
  // a test can act on a question the moment it is on the screen.
  std::function<void(const std::string& screen)> on_output;
};

// A child started in the background, in a process group of its own.
struct StartedChild {
  pid_t pid = -1;
  std::chrono::steady_clock::time_point started;
};

namespace detail {

// Every living descendant of pid, found through /proc while pid still
// holds them together (a descendant in a process group of its own escapes
// a kill of pid's group).
inline std::vector<pid_t> descendants(pid_t pid) {
  std::vector<std::pair<pid_t, pid_t>> parents;  // (pid, parent)
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const std::string stat = read_file(entry.path() / "stat");
    const std::size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos) continue;
    // ") S PPID ..."
    const pid_t parent = static_cast<pid_t>(std::atol(stat.c_str() + std::min(stat.size(), after_name + 4)));
    parents.emplace_back(static_cast<pid_t>(std::atol(name.c_str())), parent);
  }
  std::vector<pid_t> found = {pid};
  for (std::size_t i = 0; i < found.size(); ++i)
    for (const auto& [child, parent] : parents)
      if (parent == found[i]) found.push_back(child);
  found.erase(found.begin());
  return found;
}

// Stops the child and all it started, then ends them.
inline void kill_all(pid_t pid) {
  ::kill(pid, SIGSTOP);  // it starts nothing more meanwhile
  for (const pid_t descendant : descendants(pid)) {
    ::kill(-descendant, SIGKILL);
    ::kill(descendant, SIGKILL);
  }
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
}

inline int open_or_throw(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  return fd;
}

// The descriptors the child gets as 0, 1 and 2 (-1: closed); the rest is
// built before the fork, as the child may only call what is safe there.
inline StartedChild fork_exec(const ChildOptions& options, const int (&standard)[3]) {
  const auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view name = name_of(*e);
    const auto named = [&](std::string_view other) { return name_of(other) == name; };
    if (name == "PATH" && !options.path_variable.empty()) continue;
    if (std::any_of(options.environment.begin(), options.environment.end(), named) ||
        std::any_of(options.unset.begin(), options.unset.end(), named))
      continue;
    env_text.emplace_back(*e);
  }
  env_text.insert(env_text.end(), options.environment.begin(), options.environment.end());
  if (!options.path_variable.empty()) env_text.push_back("PATH=" + options.path_variable);
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> words = options.inside;
  if (options.run_as) {
    words.insert(words.end(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(options.run_as->uid),
                               "--regid=" + std::to_string(options.run_as->gid), "--clear-groups", "--"});
  }
  words.push_back(options.program);
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  StartedChild child;
  child.started = std::chrono::steady_clock::now();
  child.pid = ::fork();
  if (child.pid < 0) throw std::runtime_error("fork failed");
  if (child.pid == 0) {
    ::setpgid(0, 0);
#ifdef __linux__
    if (options.dies_with_parent) ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    // Moved out of the way first, so that no dup2 below overwrites one
    // still to be placed.
    int moved[3];
    for (int fd = 0; fd < 3; ++fd) moved[fd] = standard[fd] < 0 ? -1 : ::fcntl(standard[fd], F_DUPFD_CLOEXEC, 3);
    for (int fd = 0; fd < 3; ++fd) {
      if (moved[fd] < 0)
        ::close(fd);
      else if (::dup2(moved[fd], fd) < 0)
        ::_exit(127);
    }
    if (::chdir(options.folder.c_str()) != 0) ::_exit(127);
    // The program's own signal handling starts from the defaults, but for
    // what the test asks.
    for (int number = 1; number < NSIG; ++number)
      if (number != SIGKILL && number != SIGSTOP) ::signal(number, SIG_DFL);
    for (const int number : options.ignored_signals) ::signal(number, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int number : options.blocked_signals) sigaddset(&blocked, number);
    ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
    if (options.file_size_limit) {
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = *options.file_size_limit;
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    environ = env.data();
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::setpgid(child.pid, child.pid);  // also here, so that no signal finds it unset
  return child;
}

// The descriptors a child gets as 0, 1 and 2, and the test's ends of them.
struct StandardEnds {
  int standard[3] = {-1, -1, -1};
  std::vector<int> child_ends;  // closed here once the child has them
  int feed = -1;   // the writing end of a slowly fed standard input
  int out = -1;    // the reading end of captured standard output
  int err = -1;    // the reading end of captured standard error
  int stuck = -1;  // the reading end of a stuck standard error, kept unread

  int child_end(int fd) {
    child_ends.push_back(fd);
    return fd;
  }
  void close_child_ends() {
    for (const int fd : child_ends) ::close(fd);
    child_ends.clear();
  }
  void close_all() {
    close_child_ends();
    for (int* fd : {&feed, &out, &err, &stuck})
      if (*fd >= 0) ::close(std::exchange(*fd, -1));
  }
};

// What options ask for. A child that the test serves (run_child) may have
// its input written or fed to it and its output read; one in the background
// (start_child) has standard input only from input_file, and output that
// only a reader could take goes to /dev/null.
inline StandardEnds open_standard(const ChildOptions& options, bool served) {
  StandardEnds ends;
  const auto pipe_or_throw = [](int (&pair)[2]) {
    if (::pipe2(pair, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  };
  const auto null_device = [&ends](int flags) { return ends.child_end(open_or_throw("/dev/null", flags)); };
  try {
    if (served && options.late_input_lines.count() > 0) {
      int pair[2];
      pipe_or_throw(pair);
      ends.standard[0] = ends.child_end(pair[0]);
      ends.feed = pair[1];
      // This end never waits: a full pipe is tried again at the next turn.
      ::fcntl(ends.feed, F_SETFL, O_NONBLOCK);
      if (options.nonblocking_input) ::fcntl(pair[0], F_SETFL, O_NONBLOCK);
    } else if (!options.input_file.empty()) {
      ends.standard[0] = ends.child_end(open_or_throw(options.input_file, O_RDONLY));
    } else if (served) {
      // From a file, as with "program < answers.txt".
      const std::filesystem::path input_path = options.folder / ".stdin";
      write_file(input_path, options.input);
      ends.standard[0] = ends.child_end(open_or_throw(input_path, O_RDONLY));
    } else {
      ends.standard[0] = null_device(O_RDONLY);
    }

    switch (options.stdout_mode) {
      case StdoutMode::captured:
      case StdoutMode::broken_pipe:
      case StdoutMode::slow_nonblocking_pipe: {
        if (!served) {
          ends.standard[1] = null_device(O_WRONLY);
          break;
        }
        int pair[2];
        pipe_or_throw(pair);
        ends.standard[1] = ends.child_end(pair[1]);
        ends.out = pair[0];
        if (options.stdout_mode == StdoutMode::broken_pipe) ::close(std::exchange(ends.out, -1));
        if (options.stdout_mode == StdoutMode::slow_nonblocking_pipe) {
          ::fcntl(ends.out, F_SETPIPE_SZ, 4096);
          ::fcntl(pair[1], F_SETFL, O_NONBLOCK);
        }
        break;
      }
      case StdoutMode::full:
        ends.standard[1] = ends.child_end(open_or_throw("/dev/full", O_WRONLY));
        break;
      case StdoutMode::closed:
        break;
      case StdoutMode::file:
        ends.standard[1] = ends.child_end(open_or_throw(options.stdout_file, O_WRONLY | O_CREAT | O_TRUNC));
        break;
    }

    switch (options.stderr_mode) {
      case StderrMode::inherited:
        ends.standard[2] = STDERR_FILENO;
        break;
      case StderrMode::captured:
      case StderrMode::stuck_pipe: {
        if (!served) {
          ends.standard[2] = null_device(O_WRONLY);
          break;
        }
        int pair[2];
        pipe_or_throw(pair);
        ends.standard[2] = ends.child_end(pair[1]);
        if (options.stderr_mode == StderrMode::captured) {
          ends.err = pair[0];
          break;
        }
        ends.stuck = pair[0];
        ::fcntl(pair[1], F_SETFL, O_NONBLOCK);
        const std::string filler(4096, 'x');
        while (::write(pair[1], filler.data(), filler.size()) > 0) {
        }
        ::fcntl(pair[1], F_SETFL, 0);
        break;
      }
      case StderrMode::with_stdout:
        ends.standard[2] = ends.standard[1];
        break;
      case StderrMode::file:
        ends.standard[2] = ends.child_end(open_or_throw(options.stderr_file, O_WRONLY | O_CREAT | O_TRUNC));
        break;
    }
  } catch (...) {
    ends.close_all();
    throw;
  }
  return ends;
}

}  // namespace detail

// Starts a child whose output goes to files (or nowhere); wait_child ends
// it. Standard input is /dev/null unless input_file is set: nothing feeds
// or reads its pipes.
inline StartedChild start_child(const ChildOptions& options) {
  detail::StandardEnds ends = detail::open_standard(options, false);
  StartedChild child;
  try {
    child = detail::fork_exec(options, ends.standard);
  } catch (...) {
    ends.close_all();
    throw;
  }
  ends.close_child_ends();
  return child;
}

// Waits for the child to end, at most limit: then it and every process it
// started are killed.
inline Finished wait_child(StartedChild& child, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  Finished finished;
  const auto deadline = Clock::now() + limit;
  int status = 0;
  rusage usage{};
  // Readable when the child has ended, so that the wait takes no longer
  // than the child (the benchmarks time it); without it, short sleeps.
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child.pid, 0));
  for (;;) {
    const pid_t done = ::wait4(child.pid, &status, WNOHANG, &usage);
    if (done == child.pid) break;
    if (done < 0 && errno != EINTR) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      finished.timed_out = true;
      detail::kill_all(child.pid);
      while (::wait4(child.pid, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      break;
    }
    if (ended >= 0) {
      pollfd watched{ended, POLLIN, 0};
      ::poll(&watched, 1, static_cast<int>(std::min<long long>(left, 1000)));
    } else {
      ::usleep(2000);
    }
  }
  if (ended >= 0) ::close(ended);
  finished.wall_seconds = std::chrono::duration<double>(Clock::now() - child.started).count();
  finished.take_usage(usage);
  if (!finished.timed_out) finished.take_wait_status(status);
  child.pid = -1;
  return finished;
}

// The child's end once it has ended, when it is reaped (nothing is left to
// stop); nothing while it runs.
inline std::optional<Finished> ended_child(StartedChild& child) {
  int status = 0;
  rusage usage{};
  const pid_t done = ::wait4(child.pid, &status, WNOHANG, &usage);
  if (done == 0) return std::nullopt;
  Finished finished;
  if (done == child.pid) {
    finished.take_wait_status(status);
    finished.take_usage(usage);
  }
  child.pid = -1;
  return finished;
}

// Runs the child to its end (or the limit), feeding its standard input and
// reading what it writes as it comes, so that no pipe fills up and stops it.
inline Finished run_child(const ChildOptions& options) {
  using Clock = std::chrono::steady_clock;
  detail::StandardEnds ends = detail::open_standard(options, true);
  StartedChild child;
  try {
    child = detail::fork_exec(options, ends.standard);
  } catch (...) {
    ends.close_all();
    throw;
  }
  ends.close_child_ends();
  int feed = ends.feed;
  const int out = ends.out;
  const int err = ends.err;

  const auto deadline = Clock::now() + options.limit;
  const auto left_ms = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(left < 0 ? 0 : left);
  };
  Finished finished;
  const SignalWhen& when = options.signal_when;
  bool signal_pending = when.wanted();
  std::optional<Clock::time_point> signal_due;
  Clock::time_point signal_sent;
  // Looked at often while the signal is still to be sent.
  const auto look_for_signal_file = [&] {
    if (!signal_pending) return;
    if (!signal_due && ((!when.file.empty() && std::filesystem::exists(when.file)) ||
                        (!when.shown.empty() && finished.out.find(when.shown) != std::string::npos)))
      signal_due = Clock::now() + when.after;
    if (signal_due && Clock::now() >= *signal_due) {
      ::kill(child.pid, when.number);
      signal_sent = Clock::now();
      signal_pending = false;
    }
  };
  std::string_view unfed = options.input;
  auto next_feed = Clock::now() + options.late_input_lines;
  const bool slow_reader = options.stdout_mode == StdoutMode::slow_nonblocking_pipe;
  char buffer[65536];
  pollfd watched[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* into[2] = {&finished.out, &finished.err};
  while (watched[0].fd >= 0 || watched[1].fd >= 0 || feed >= 0) {
    look_for_signal_file();
    int wait_ms = left_ms();
    if (wait_ms == 0) break;  // out of time
    if (signal_pending) wait_ms = std::min(wait_ms, 5);
    if (feed >= 0) {
      const auto until_feed = std::chrono::duration_cast<std::chrono::milliseconds>(next_feed - Clock::now()).count();
      if (until_feed <= 0) {
        const std::size_t line_end = unfed.find('\n');
        const std::size_t size = line_end == std::string_view::npos ? unfed.size() : line_end + 1;
        // A program that has stopped reading (or ended) makes this fail
        // with EPIPE; its SIGPIPE is held back and taken here, so that it
        // cannot end the test.
        sigset_t pipe_signal, mask;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &mask);
        const ssize_t written = size == 0 ? 0 : ::write(feed, unfed.data(), size);
        const int write_error = written < 0 ? errno : 0;
        if (write_error == EPIPE) {
          const timespec now{};
          ::sigtimedwait(&pipe_signal, nullptr, &now);
        }
        ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        const std::size_t line_left = size - (written > 0 ? static_cast<std::size_t>(written) : 0);
        if (written > 0) unfed.remove_prefix(static_cast<std::size_t>(written));
        if (unfed.empty() || (written < 0 && write_error != EAGAIN)) {
          ::close(feed);
          feed = -1;
        }
        if (line_left == 0 || feed < 0) {
          next_feed = Clock::now() + options.late_input_lines;
          continue;
        }
        wait_ms = std::min(wait_ms, 1);  // the rest of the line at the next turn
      } else {
        wait_ms = std::min<int>(wait_ms, static_cast<int>(until_feed));
      }
    }
    if (watched[0].fd < 0 && watched[1].fd < 0) {
      ::usleep(static_cast<useconds_t>(wait_ms) * 1000);
      continue;
    }
    const int ready = ::poll(watched, 2, wait_ms);
    if (ready <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (watched[i].fd < 0 || watched[i].revents == 0) continue;
      // A slow reader is the point of that mode: its pipe fills up.
      const bool slowly = i == 0 && slow_reader;
      if (slowly) ::usleep(3000);
      const ssize_t count = ::read(watched[i].fd, buffer, slowly ? 256 : sizeof buffer);
      if (count <= 0) {
        ::close(watched[i].fd);
        watched[i].fd = -1;
        continue;
      }
      into[i]->append(buffer, static_cast<std::size_t>(count));
      if (i == 0 && options.on_output) options.on_output(finished.out);
    }
  }
  for (const int fd : {watched[0].fd, watched[1].fd, feed})
    if (fd >= 0) ::close(fd);

  // The output may end before the program does (it closed it, or passed it
  // on): the signal is still looked for while it runs.
  const auto running = [&] {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  };
  while (signal_pending && left_ms() > 0 && running()) {
    look_for_signal_file();
    ::usleep(2000);
  }
  Finished ended = wait_child(child, std::chrono::milliseconds(left_ms()));
  if (ends.stuck >= 0) ::close(ends.stuck);
  if (when.wanted() && !signal_pending)
    ended.seconds_after_signal = std::chrono::duration<double>(Clock::now() - signal_sent).count();
  ended.out = std::move(finished.out);
  ended.err = std::move(finished.err);
  return ended;
}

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

// Runs program in dir with input as standard input and its output
// captured. The environment is this process's, with PATH replaced when path
// is given.
inline Finished run_program_file(const std::string& program, const std::filesystem::path& dir,
                                 const std::string& input, const std::string& path = "") {
  ChildOptions options;
  options.program = program;
  options.input = input;
  options.folder = dir;
  options.path_variable = path;
  return run_child(options);
}

// Runs a tool of the machine (pdftotext, rsvg-convert, ...), found on PATH,
// in folder, which it may write to; its standard output and error are kept.
inline Finished run_tool(const std::string& name, const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder) {
  ChildOptions options;
  options.program = name;
  options.arguments = arguments;
  options.folder = folder;
  options.stderr_mode = StderrMode::captured;
  return run_child(options);
}

}  // namespace lexiweave::testing
