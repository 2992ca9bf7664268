// The signals that end the run, in every mode: HUP, INT, TERM and QUIT end
// it with 128 + the signal's number. The terminals and the printer job
// share one watch of them.
#pragma once

#include <termios.h>

#include <csignal>

namespace lexiweave {

// The handler does only what cannot wait: it gives a terminal in raw mode
// its settings back (so that even a SIGKILL after it leaves a usable
// shell), notes the signal, and wakes the wait in progress through a pipe,
// so that a signal that comes just before a wait is not missed. The wait,
// or the next screen write, then ends the run by throwing ProgramEnd: every
// exit goes through main, and a printer job being fed is cancelled on the
// way out.
//
// A handler reaches nothing but statics, so what it touches is the one
// piece of program state kept here rather than passed in; only one watch
// may exist at a time. Code that runs without one (in-process tests) sees
// no signal.
class SignalWatch {
 public:
  // Unblocks every signal that an inherited mask blocks, gives SIGCHLD its
  // default action (the program waits for its own children), and catches
  // the ending signals, except those ignored at start (`trap '' HUP`),
  // which stay ignored. The handlers stay for the rest of the process, so
  // that a late signal (a hung-up terminal's SIGHUP) cannot change the
  // status that a run ending by itself has chosen.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // 0, or the first ending signal caught.
  int caught() const;
  // The same, for code that only looks (a writer that gives up).
  const volatile std::sig_atomic_t* caught_flag() const;
  // Throws ProgramEnd{128 + the signal} once one has been caught.
  void end_if_caught() const;
  // Readable once a signal has been caught (and from then on): a wait
  // polls it beside what it waits for.
  int wake_fd() const { return wake_[0]; }
  // Waits until fd is ready for events (POLLIN or POLLOUT) or a signal has
  // been caught: the wait of a descriptor that does not block (EAGAIN).
  void wait_until_ready(int fd, short events) const;

  // While the terminal is in raw mode, the handler restores `found` first.
  // `found` is copied before raw mode is marked, so the handler never sees
  // it half written.
  void terminal_raw(int fd, const termios& found);
  void terminal_restored();

 private:
  int wake_[2] = {-1, -1};
};

}  // namespace lexiweave
