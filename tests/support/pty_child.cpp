/*
 * Starts a program on a new pseudo-terminal, types keys to it and gathers its output in one
 * growing string, screen_, which expect() and next_is() check from the mark seen_ onwards. The
 * constructor prepares the terminal and environment, then forks; afterwards read_more() takes in
 * output piece by piece, and the waiting methods loop around it until a deadline. Under job
 * control a process in between starts the program, sends fixed-size reports up one pipe and takes
 * one-byte commands from another. finish() reaps the child and reads the remaining output; without
 * it, the destructor kills and reaps.
 */
#include "support/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace lexiweave::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Generous: the tests also run under the sanitizers and beside others.
constexpr auto patience = std::chrono::seconds(20);

// Makes control bytes readable in failure messages: ESC, 0x1b, has high half 1 and low half 11, so
// it prints as \x1b. A newline prints as \n followed by a real line break, which keeps the
// screen's lines apart.
std::string shown(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n')
      out += "\\n\n";
    else if (byte < 32 || byte > 126)
      out += "\\x" + std::string(1, "0123456789abcdef"[byte >> 4]) + "0123456789abcdef"[byte & 15];
    else
      out += c;
  }
  return out;
}

std::string tail(const std::string& text) {
  return shown(text.size() > 600 ? text.substr(text.size() - 600) : text);
}

// A write may take fewer bytes than offered, so the rest is offered again. A failed assertion
// returns from this function but not from its caller.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    ASSERT_GT(count, 0) << std::strerror(errno);
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// The layout is kind, value, seconds with no padding, 13 bytes where int has 4 and double 8;
// next_report() unpacks the same order. Pipe writes this small are atomic, so a report is never
// written in part.
void send_report(int fd, char kind, int value, double cpu_seconds = 0) {
  char message[1 + sizeof value + sizeof cpu_seconds];
  message[0] = kind;
  std::memcpy(message + 1, &value, sizeof value);
  std::memcpy(message + 1 + sizeof value, &cpu_seconds, sizeof cpu_seconds);
  [[maybe_unused]] const ssize_t ignored = ::write(fd, message, sizeof message);
}

// In the forked child, which is the session leader with the terminal: runs
// the program as an interactive shell runs a job, and never returns. Only
// calls that are safe after a fork.
[[noreturn]] void job_control_parent(int reports, int commands, const char* program, char** argv,
                                     char** env) {
  // A shell may set the terminal's foreground from the background.
  ::signal(SIGTTOU, SIG_IGN);
  ::signal(SIGTTIN, SIG_IGN);
  ::signal(SIGTSTP, SIG_IGN);
  // Parent and child both set the job's group and the foreground, because either may run first
  // after the fork. The group must exist before the program runs and before its pid is reported.
  const pid_t job = ::fork();
  if (job < 0) ::_exit(126);
  if (job == 0) {
    ::close(reports);
    ::close(commands);
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    // Ignored signals stay ignored across exec, so the defaults must come back or the program
    // could not be stopped. This waits until after tcsetpgrp(), which would otherwise stop this
    // still-background process with SIGTTOU.
    for (const int number : {SIGTTOU, SIGTTIN, SIGTSTP}) ::signal(number, SIG_DFL);
    ::execve(program, argv, env);
    ::_exit(127);
  }
  ::setpgid(job, job);
  ::tcsetpgrp(STDIN_FILENO, job);
  send_report(reports, 'P', job);
  for (;;) {
    int status = 0;
    // WNOHANG returns 0 while nothing has changed, so the loop can alternate between the job's
    // state and the 5 ms wait for a command below.
    const pid_t done = ::waitpid(job, &status, WUNTRACED | WNOHANG);
    if (done == job && WIFSTOPPED(status)) {
      ::tcsetpgrp(STDIN_FILENO, ::getpgrp());  // the terminal back, as a shell takes it
      send_report(reports, 'S', WSTOPSIG(status));
    } else if (done == job) {
      // RUSAGE_CHILDREN counts children already waited for; the waitpid() above has just reaped
      // the job, so its time is included.
      rusage usage{};
      ::getrusage(RUSAGE_CHILDREN, &usage);
      // The raw wait status travels in the report because this process itself exits with 0,
      // whatever happened to the program.
      send_report(reports, 'E', status, seconds(usage.ru_utime) + seconds(usage.ru_stime));
      ::_exit(0);
    }
    pollfd watched{commands, POLLIN, 0};
    if (::poll(&watched, 1, 5) <= 0) continue;
    char command = 0;
    if (::read(commands, &command, 1) != 1) {
      ::kill(-job, SIGKILL);  // the test is gone
      ::_exit(0);
    }
    // The foreground is handed over before SIGCONT, or the resumed program could touch the
    // terminal from the background and be stopped again. A command other than 'f' leaves the
    // foreground alone.
    if (command == 'f') ::tcsetpgrp(STDIN_FILENO, job);
    ::kill(-job, SIGCONT);
  }
}

}  // namespace

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

PtyChild::PtyChild(const Options& options) {
  int slave = -1;
  if (::openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  // The usual cooked settings, but the program's CR LF arrives unchanged,
  // so that its screen can be compared byte for byte.
  termios settings{};
  ::tcgetattr(slave, &settings);
  // With ONLCR set, the terminal would turn the program's CR LF into CR CR LF.
  settings.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  // Set before found_ is read below, so found() includes these keys and a comparison after the run
  // expects them to be restored.
  for (const auto& [index, key] : options.control_keys) settings.c_cc[index] = key;
  ::tcsetattr(slave, TCSANOW, &settings);
  ::tcgetattr(master_, &found_);

  if (!options.typed_before.empty()) {
    write_all(master_, options.typed_before);
    // The terminal takes typed bytes in a moment of its own; its echo shows
    // that they are waiting before the program starts.
    const auto deadline = Clock::now() + patience;
    // The count works for printable keys, which echo as one byte each; a control key would echo as
    // two, such as ^X. The echo stays in screen_ while seen_ is still 0, so it is the first thing
    // expect() can find.
    while (screen_.size() < options.typed_before.size() && read_more(deadline)) {
    }
    if (screen_ != options.typed_before) throw std::runtime_error("the typed keys were not echoed");
  }
  if (!options.screen_file.empty()) {
    screen_file_ = ::open(options.screen_file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (screen_file_ < 0) throw std::runtime_error("cannot create the screen file");
  }

  // Built before the fork: the child only calls what is safe there.
  std::vector<std::string> environment = options.environment;
  // The '=' is kept in the name: "PATH=/bin" gives "PATH=", which does not match an inherited
  // "PATHS=/x".
  const auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=') + 1); };
  for (char** e = environ; *e != nullptr; ++e) {
    const bool replaced = std::any_of(options.environment.begin(), options.environment.end(),
                                      [&](const std::string& own) { return name_of(own) == name_of(*e); });
    if (!replaced) environment.emplace_back(*e);
  }
  std::vector<char*> env;
  // The pointers lead into the strings of environment, so it must be complete by now: adding an
  // entry later could move them.
  for (std::string& e : environment) env.push_back(e.data());
  env.push_back(nullptr);
  std::string program = options.program;
  char* argv[] = {program.data(), nullptr};

  int reports[2] = {-1, -1};
  int commands[2] = {-1, -1};
  if (options.job_control && (::pipe2(reports, O_CLOEXEC) != 0 || ::pipe2(commands, O_CLOEXEC) != 0))
    throw std::runtime_error("pipe2 failed");

  // Taken before the fork, so wall_seconds includes starting the program.
  started_ = Clock::now();
  child_ = ::fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    ::close(master_);
    if (::login_tty(slave) != 0) ::_exit(126);
    // Must follow login_tty(), which points standard input, output and error at the terminal and
    // would undo it.
    if (screen_file_ >= 0) ::dup2(screen_file_, STDOUT_FILENO);
    if (::chdir(options.directory.c_str()) != 0) ::_exit(126);
    // The signal mask and ignored signals both survive exec, so what the test process had blocked
    // or ignored would otherwise reach the program. ignore_hangup is applied after the reset for
    // the same reason.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int number : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD})
      ::signal(number, SIG_DFL);
    if (options.ignore_hangup) ::signal(SIGHUP, SIG_IGN);
    if (options.job_control) job_control_parent(reports[1], commands[0], program.c_str(), argv, env.data());
    ::execve(program.c_str(), argv, env.data());
    ::_exit(127);
  }
  ::close(slave);
  program_ = child_;
  if (options.job_control) {
    ::close(reports[1]);
    ::close(commands[0]);
    reports_ = reports[0];
    commands_ = commands[1];
    Report started;
    // Waiting for 'P' means that program_ holds the real pid, already leading its own group, when
    // the constructor returns.
    if (!next_report(started, Clock::now() + patience) || started.kind != 'P')
      throw std::runtime_error("the job-control parent did not start the program");
    program_ = started.value;
  }
}

PtyChild::~PtyChild() {
  // finish() sets child_ to -1 once it has reaped the process, which keeps a reused pid from being
  // killed here. After a timeout child_ is still set, and the kill happens now.
  if (child_ > 0) {
    // The job has its own process group, so killing its parent would not reach it; the negative
    // pid signals the whole group.
    if (program_ != child_) ::kill(-program_, SIGKILL);
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  for (const int fd : {reports_, commands_})
    if (fd >= 0) ::close(fd);
  if (master_ >= 0) ::close(master_);
  if (screen_file_ >= 0) ::close(screen_file_);
}

// On Linux the master side reports the settings the program sees. After hang_up() the call fails
// the test and the result is all zeros.
termios PtyChild::settings() const {
  termios now{};
  EXPECT_EQ(::tcgetattr(master_, &now), 0);
  return now;
}

void PtyChild::read_for(std::chrono::milliseconds span) {
  const auto until = Clock::now() + span;
  while (Clock::now() < until && read_more(until)) {
  }
}

void PtyChild::set_settings(const termios& settings) {
  EXPECT_EQ(::tcsetattr(master_, TCSANOW, &settings), 0);
}

// Returns false when the deadline has passed, and true otherwise even if no bytes came, so callers
// must check their own condition again after each call.
bool PtyChild::read_more(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return false;
  char buffer[4096];
  if (screen_file_ >= 0) {
    // The program's standard output shares this descriptor's file offset, through fork and dup2. A
    // plain read() would move the place where the program writes next; pread() leaves it alone.
    const ssize_t count = ::pread(screen_file_, buffer, sizeof buffer, static_cast<off_t>(screen_.size()));
    if (count > 0) {
      screen_.append(buffer, static_cast<std::size_t>(count));
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
  }
  // Polling a closed terminal would return at once, so the short sleep keeps the callers' loops
  // from spinning until their deadline.
  if (screen_closed_ || master_ < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
  }
  pollfd watched{master_, POLLIN, 0};
  // Waits at most 50 ms at a time: with 300 ms left it waits 50, with 20 left it waits 20.
  const int ready = ::poll(&watched, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
  if (ready <= 0) return true;
  const ssize_t count = ::read(master_, buffer, sizeof buffer);
  if (count > 0)
    screen_.append(buffer, static_cast<std::size_t>(count));
  else if (!(count < 0 && errno == EINTR))
    screen_closed_ = true;  // EIO: the program's side of the terminal is closed
  return true;
}

void PtyChild::drain() {
  if (screen_file_ >= 0) {
    char buffer[4096];
    for (;;) {
      const ssize_t count = ::pread(screen_file_, buffer, sizeof buffer, static_cast<off_t>(screen_.size()));
      if (count <= 0) return;
      screen_.append(buffer, static_cast<std::size_t>(count));
    }
  }
  // The terminal reads as closed once no process holds the program's side. A process left behind
  // could keep it open, hence the limit of two seconds.
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (!screen_closed_ && master_ >= 0 && read_more(deadline)) {
  }
}

bool PtyChild::expect(std::string_view text) {
  const auto deadline = Clock::now() + patience;
  for (;;) {
    // Searching again from seen_, not from the newest bytes, finds a text split between reads,
    // such as "rea" and then "dy". Output before the match is skipped; on failure seen_ does not
    // move.
    const std::size_t at = screen_.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    if (!read_more(deadline)) break;
  }
  ADD_FAILURE() << "the screen never showed \"" << shown(text) << "\"; it ends:\n" << tail(screen_);
  return false;
}

bool PtyChild::next_is(std::string_view text) {
  const auto deadline = Clock::now() + patience;
  while (screen_.size() < seen_ + text.size())
    if (!read_more(deadline)) break;
  const std::string next = screen_.substr(seen_, text.size());
  // Moves on even after a mismatch, by the bytes actually there, which may be fewer than asked for
  // after a timeout.
  seen_ += next.size();
  if (next == text) return true;
  ADD_FAILURE() << "expected next \"" << shown(text) << "\"\nbut the screen showed \"" << shown(next)
                << "\"";
  return false;
}

bool PtyChild::wait_raw() {
  const auto deadline = Clock::now() + patience;
  // A change of settings gives no event to wait for, so they are looked at every 2 ms. The screen
  // is not read meanwhile.
  while (Clock::now() < deadline) {
    termios now{};
    if (::tcgetattr(master_, &now) == 0 && (now.c_lflag & ICANON) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ADD_FAILURE() << "the terminal never went into raw mode";
  return false;
}

bool PtyChild::wait_raw_steadily() {
  if (!wait_raw()) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // If the terminal has left raw mode in those 20 ms, this waits for it again instead of failing
  // at once.
  return wait_raw();
}

void PtyChild::type(std::string_view keys) { write_all(master_, keys); }

void PtyChild::type_slowly(std::string_view keys) {
  for (const char key : keys) {
    const std::size_t before = screen_.size();
    type(std::string_view(&key, 1));
    if (key < 32 || key > 126) continue;
    const auto deadline = Clock::now() + patience;
    // Looks from the length before the key was typed, so the second 'l' of "ll" is not satisfied
    // by the echo of the first. Any later output of the same character counts as the echo.
    while (screen_.find(key, before) == std::string::npos)
      if (!read_more(deadline)) {
        ADD_FAILURE() << "no echo of '" << key << "'; the screen ends:\n" << tail(screen_);
        return;
      }
  }
}

// Goes to the program alone, not its group, and under job control not to the parent.
void PtyChild::send_signal(int number) { ASSERT_EQ(::kill(program_, number), 0); }

bool PtyChild::next_report(Report& report, Clock::time_point deadline) {
  char message[1 + sizeof report.value + sizeof report.cpu_seconds];
  std::size_t got = 0;
  while (got < sizeof message) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd watched{reports_, POLLIN, 0};
    // The screen keeps draining meanwhile, or a full terminal would hold
    // the program up.
    if (::poll(&watched, 1, 20) <= 0) {
      // Reads in slices of at most 5 ms, so that a report arriving meanwhile is soon noticed.
      read_more(std::min(deadline, Clock::now() + std::chrono::milliseconds(5)));
      continue;
    }
    const ssize_t count = ::read(reports_, message + got, sizeof message - got);
    // Zero means that the parent has exited and closed its end, which lets the loop in finish()
    // stop without waiting out its deadline.
    if (count <= 0) return false;
    got += static_cast<std::size_t>(count);
  }
  report.kind = message[0];
  std::memcpy(&report.value, message + 1, sizeof report.value);
  std::memcpy(&report.cpu_seconds, message + 1 + sizeof report.value, sizeof report.cpu_seconds);
  return true;
}

int PtyChild::wait_stopped() {
  Report report;
  // Reports queue in the pipe, so a stop that happened before this call is still found. Each
  // report read is used up.
  if (reports_ >= 0 && next_report(report, Clock::now() + patience) && report.kind == 'S')
    return report.value;
  ADD_FAILURE() << "the program did not stop; its screen ends:\n" << tail(screen_);
  return 0;
}

void PtyChild::tell_parent(char command) {
  ASSERT_GE(commands_, 0) << "only a child with job_control has a parent to tell";
  ASSERT_EQ(::write(commands_, &command, 1), 1);
}

void PtyChild::continue_in_foreground() { tell_parent('f'); }
void PtyChild::continue_in_background() { tell_parent('b'); }

void PtyChild::hang_up() {
  ::close(master_);
  // The -1 tells read_more(), drain() and the destructor that there is no terminal left to read or
  // close.
  master_ = -1;
}

Finished PtyChild::finish() {
  Finished result;
  const auto deadline = Clock::now() + patience;
  int status = 0;
  rusage usage{};
  for (;;) {
    // wait4() gives the resource use of this one child, where getrusage() would add up every child
    // the test process has reaped.
    const pid_t done = ::wait4(child_, &status, WNOHANG, &usage);
    if (done == child_) break;
    if (Clock::now() >= deadline) {
      ADD_FAILURE() << "the program did not end; its screen ends:\n" << tail(screen_);
      result.timed_out = true;
      return result;
    }
    // Its screen must keep draining, or a full terminal would hold it up.
    read_more(std::min(deadline, Clock::now() + std::chrono::milliseconds(20)));
  }
  child_ = -1;
  result.wall_seconds = std::chrono::duration<double>(Clock::now() - started_).count();
  result.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  bool ended = true;
  if (reports_ >= 0) {
    // The parent has said how the program ended, and what it used.
    Report report;
    // Under job control, status so far is that of the parent, so it must not count as the
    // program's until an 'E' report replaces it. Unread 'S' reports are passed over on the way.
    ended = false;
    while (next_report(report, Clock::now() + std::chrono::seconds(2)))
      if (report.kind == 'E') {
        ended = true;
        status = report.value;
        result.cpu_seconds = report.cpu_seconds;
      }
  }
  drain();
  if (ended) result.take_wait_status(status);
  return result;
}

}  // namespace lexiweave::testing
