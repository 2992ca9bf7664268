#include "console/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>

#include "console/console.h"

namespace lexiweave {

namespace {

// Each of these ends the run with 128 + its number.
constexpr std::array<int, 4> ending_signals = {SIGHUP, SIGINT, SIGTERM, SIGQUIT};

struct HandlerState {
  int keyboard = -1;
  termios found{};                     // written only while raw is 0
  volatile std::sig_atomic_t raw = 0;  // the terminal may be in raw mode
  volatile std::sig_atomic_t caught = 0;
  volatile std::sig_atomic_t wake = -1;  // write end of the wake-up pipe
  bool in_use = false;
};
HandlerState state;

extern "C" void watch_ending_signal(int number) {
  const int saved_errno = errno;
  if (state.raw) {
    ::tcsetattr(state.keyboard, TCSANOW, &state.found);
    state.raw = 0;
  }
  if (state.caught == 0) state.caught = number;
  // Non-blocking: once the pipe is full, it is readable anyway.
  [[maybe_unused]] const ssize_t ignored = ::write(state.wake, "s", 1);
  errno = saved_errno;
}

}  // namespace

SignalWatch::SignalWatch() {
  assert(!state.in_use);
  state.in_use = true;
  state.caught = 0;
  state.raw = 0;
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
  state.wake = wake_[1];

  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);  // cannot fail with a valid set
  (void)::signal(SIGCHLD, SIG_DFL);

  struct sigaction action {};
  action.sa_handler = watch_ending_signal;
  sigemptyset(&action.sa_mask);
  for (const int number : ending_signals) sigaddset(&action.sa_mask, number);
  action.sa_flags = 0;  // no SA_RESTART: a wait must see EINTR
  for (const int number : ending_signals) {
    struct sigaction found {};
    if (::sigaction(number, nullptr, &found) != 0 || found.sa_handler == SIG_IGN) continue;
    (void)::sigaction(number, &action, nullptr);
  }
}

SignalWatch::~SignalWatch() {
  // The handlers stay; they only stop writing to the pipe before it closes.
  state.wake = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  for (const int fd : wake_)
    if (fd >= 0) ::close(fd);
  state.in_use = false;
}

int SignalWatch::caught() const { return state.caught; }

const volatile std::sig_atomic_t* SignalWatch::caught_flag() const { return &state.caught; }

void SignalWatch::end_if_caught() const {
  if (state.caught != 0) throw ProgramEnd{128 + state.caught};
}

void SignalWatch::wait_until_ready(int fd, short events) const {
  pollfd watched[2] = {{fd, events, 0}, {wake_fd(), POLLIN, 0}};
  (void)::poll(watched, wake_fd() >= 0 ? 2 : 1, -1);  // EINTR: the caller looks again
}

void SignalWatch::terminal_raw(int fd, const termios& found) {
  state.keyboard = fd;
  state.found = found;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // found before raw
  state.raw = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void SignalWatch::terminal_restored() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  state.raw = 0;
}

}  // namespace lexiweave
