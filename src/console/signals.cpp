#include "console/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <vector>

#include "console/console.h"
#include "console/terminal_mode.h"

namespace lexiweave {

namespace {

// Each of these ends the run with 128 + its number; so do the real-time
// signals.
constexpr std::array<int, 13> ending_signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1,
                                                SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU,
                                                SIGIO,   SIGPWR,    SIGSTKFLT};
// These end the process by their default action, after the terminal is
// given back: a fault is not a run's end of its own choosing.
constexpr std::array<int, 7> fault_signals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE,
                                              SIGABRT, SIGSYS, SIGTRAP};

// The ending signals with the real-time ones, whose numbers are known only
// when the program runs.
std::vector<int> all_ending_signals() {
  std::vector<int> ending(ending_signals.begin(), ending_signals.end());
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) ending.push_back(number);
  return ending;
}

struct HandlerState {
  // The terminal held in the program's mode; written by the run only with
  // these signals blocked, and by their handlers.
  int keyboard = -1;
  termios found{};
  termios mode{};
  volatile std::sig_atomic_t held = 0;     // the run wants its mode
  volatile std::sig_atomic_t in_mode = 0;  // the terminal is in it now
  volatile std::sig_atomic_t caught = 0;
  volatile std::sig_atomic_t wake = -1;       // write end of the wake-up pipe
  volatile std::sig_atomic_t continued = -1;  // write end of the continue pipe
  bool suspend_handled = false;
  sigset_t handled{};
  bool in_use = false;
};
HandlerState state;

// What the handlers call; each is safe in a handler.
void give_terminal_back() {
  if (state.in_mode) {
    state.in_mode = 0;
    ::tcsetattr(state.keyboard, TCSANOW, &state.found);
  }
}

// The program's mode again, when the run is in the terminal's foreground;
// settings changed while it was stopped (by the shell, or with stty) are
// the ones found from then on.
void take_terminal_again() {
  if (!state.held) return;
  if (::tcgetpgrp(state.keyboard) != ::getpgrp()) {
    state.in_mode = 0;  // a background run leaves the terminal alone
    return;
  }
  termios now{};
  if (::tcgetattr(state.keyboard, &now) != 0) return;
  if (!same_mode(now, state.mode)) {
    state.found = now;
    state.mode = program_mode(now);
  }
  ::tcsetattr(state.keyboard, TCSANOW, &state.mode);
  state.in_mode = 1;
}

extern "C" void watch_ending_signal(int number) {
  const int saved_errno = errno;
  give_terminal_back();
  state.held = 0;
  if (state.caught == 0) state.caught = number;
  // Non-blocking: once the pipe is full, it is readable anyway.
  [[maybe_unused]] const ssize_t ignored = ::write(state.wake, "s", 1);
  errno = saved_errno;
}

extern "C" void end_for_fault(int number) {
  give_terminal_back();
  state.held = 0;
  // Delivered when the handler returns, with its default action.
  (void)::signal(number, SIG_DFL);
  (void)::raise(number);
}

extern "C" void stop_for_job_control(int) {
  const int saved_errno = errno;
  give_terminal_back();
  struct sigaction stop {};
  struct sigaction ours {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp, before;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, &before);
  // As the terminal stops a job: its whole process group. The stop comes
  // before kill returns; in an orphaned group there is none.
  ::kill(0, SIGTSTP);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
  take_terminal_again();
  errno = saved_errno;
}

extern "C" void note_continued(int) {
  const int saved_errno = errno;
  take_terminal_again();
  [[maybe_unused]] const ssize_t ignored = ::write(state.continued, "c", 1);
  errno = saved_errno;
}

// The handled signals blocked for the span of a change to what their
// handlers read.
class Blocked {
 public:
  explicit Blocked(bool with_ttou = false) {
    sigset_t set = state.handled;
    if (with_ttou) sigaddset(&set, SIGTTOU);
    ::pthread_sigmask(SIG_BLOCK, &set, &before_);
  }
  ~Blocked() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  Blocked(const Blocked&) = delete;
  Blocked& operator=(const Blocked&) = delete;

 private:
  sigset_t before_{};
};

void set_terminal(int fd, const termios& settings) {
  while (::tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

// Installs handler for number unless the signal is ignored or already
// handled; true when it was installed.
bool catch_signal(int number, void (*handler)(int), int flags) {
  struct sigaction found {};
  if (::sigaction(number, nullptr, &found) != 0) return false;
  if (found.sa_handler != SIG_DFL) return false;  // ignored, or a sanitizer's
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = state.handled;
  action.sa_flags = flags;
  return ::sigaction(number, &action, nullptr) == 0;
}

}  // namespace

SignalWatch::SignalWatch() {
  assert(!state.in_use);
  state.in_use = true;
  state.caught = 0;
  state.held = 0;
  state.in_mode = 0;
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
  if (::pipe2(continued_, O_CLOEXEC | O_NONBLOCK) != 0) continued_[0] = continued_[1] = -1;
  state.wake = wake_[1];
  state.continued = continued_[1];

  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);  // cannot fail with a valid set
  (void)::signal(SIGCHLD, SIG_DFL);

  const std::vector<int> ending = all_ending_signals();
  sigemptyset(&state.handled);
  for (const int number : ending) sigaddset(&state.handled, number);
  for (const int number : fault_signals) sigaddset(&state.handled, number);
  sigaddset(&state.handled, SIGTSTP);
  sigaddset(&state.handled, SIGCONT);

  // No SA_RESTART for the ending signals: a wait must see EINTR.
  for (const int number : ending) catch_signal(number, watch_ending_signal, 0);
  for (const int number : fault_signals) catch_signal(number, end_for_fault, 0);
  state.suspend_handled = catch_signal(SIGTSTP, stop_for_job_control, SA_RESTART);
  catch_signal(SIGCONT, note_continued, SA_RESTART);
}

SignalWatch::~SignalWatch() {
  release_terminal();
  // The handlers stay; they only stop writing to the pipes before they close.
  {
    Blocked blocked;
    state.wake = -1;
    state.continued = -1;
  }
  for (const int fd : {wake_[0], wake_[1], continued_[0], continued_[1]})
    if (fd >= 0) ::close(fd);
  state.in_use = false;
}

int SignalWatch::caught() const { return state.caught; }

const volatile std::sig_atomic_t* SignalWatch::caught_flag() const { return &state.caught; }

void SignalWatch::end_if_caught() const {
  if (state.caught != 0) throw ProgramEnd{128 + state.caught};
}

bool SignalWatch::wait_until_ready(int fd, short events) const {
  pollfd watched[2] = {{fd, events, 0}, {wake_fd(), POLLIN, 0}};
  // EINTR: the caller looks again.
  return ::poll(watched, wake_fd() >= 0 ? 2 : 1, -1) > 0 && watched[0].revents != 0;
}

bool SignalWatch::hold_terminal(int fd) {
  termios now{};
  if (::tcgetattr(fd, &now) != 0) return false;
  // Setting the terminal from the background stops the run until it is
  // in the foreground; only then are the settings the user's own, not
  // those of a shell reading its next command.
  set_terminal(fd, now);
  if (::tcgetattr(fd, &now) != 0) return false;
  Blocked blocked;
  state.keyboard = fd;
  state.found = now;
  state.mode = program_mode(now);
  state.held = 1;
  set_terminal(fd, state.mode);
  state.in_mode = 1;
  return true;
}

void SignalWatch::release_terminal() {
  // SIGTTOU too: the settings go back even where the run lost the
  // foreground while in its mode.
  Blocked blocked(true);
  if (state.in_mode) set_terminal(state.keyboard, state.found);
  state.in_mode = 0;
  state.held = 0;
}

bool SignalWatch::terminal_in_mode() const { return state.in_mode != 0; }

termios SignalWatch::found_settings() const {
  Blocked blocked;
  return state.found;
}

bool SignalWatch::take_continued() {
  bool any = false;
  char bytes[64];
  while (continued_[0] >= 0 && ::read(continued_[0], bytes, sizeof bytes) > 0) any = true;
  return any;
}

bool SignalWatch::suspend() {
  if (!state.suspend_handled) return false;
  ::kill(0, SIGTSTP);
  return true;
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int number : all_ending_signals()) sigaddset(&held, number);
  active_ = ::pthread_sigmask(SIG_BLOCK, &held, &previous_) == 0;
}

void EndingSignalsHeld::release() {
  if (active_) (void)::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  active_ = false;
}

}  // namespace lexiweave
