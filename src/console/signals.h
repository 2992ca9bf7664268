// The signals of a run, in every mode. Every signal whose default action
// ends the process ends the run with the terminal given back: HUP, INT,
// QUIT, TERM, USR1, USR2, ALRM, VTALRM, PROF, XCPU, IO, PWR, STKFLT and
// the real-time signals with 128 + the signal's number; the faults (SEGV,
// BUS, ILL, FPE, ABRT, SYS, TRAP) by their own default action, a core dump
// included. TSTP stops the run as the terminal would, and CONT
// gives the terminal the program's mode again. The terminals and the
// printer job share this one watch.
#pragma once

#include <termios.h>

#include <csignal>

namespace lexiweave {

// The ending handler does only what cannot wait: it gives the terminal its
// settings back (so that even a SIGKILL after it leaves a usable shell),
// notes the signal, and wakes the wait in progress through a pipe, so that
// a signal that comes just before a wait is not missed. The wait, or the
// next screen write, then ends the run by throwing ProgramEnd: every exit
// goes through main, and a printer job being fed is cancelled on the way
// out.
//
// A handler reaches nothing but statics, so what it touches is the one
// piece of program state kept here rather than passed in; only one watch
// may exist at a time. Code that runs without one (in-process tests) sees
// no signal.
class SignalWatch {
 public:
  // Unblocks every signal that an inherited mask blocks, gives SIGCHLD its
  // default action (the program waits for its own children), and catches
  // the signals above, except those ignored at start (`trap '' HUP`),
  // which stay ignored, and those that already have a handler (a
  // sanitizer's), which keep it. The handlers stay for the rest of the
  // process, so that a late signal (a hung-up terminal's SIGHUP) cannot
  // change the status that a run ending by itself has chosen.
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
  // been caught: the wait of a descriptor that does not block (EAGAIN), or
  // of one whose read must not block past a signal. True when fd is ready
  // (or hung up); false when a signal, even one that ends nothing, came
  // first and the caller is to look again.
  bool wait_until_ready(int fd, short events) const;

  // Puts the terminal `fd` into the program's mode for the rest of the
  // run; a run started in the background is first stopped by the terminal
  // until it is in the foreground. False when fd has no settings.
  bool hold_terminal(int fd);
  // Gives the terminal the settings it had (or was given while the run was
  // stopped) and holds it no more.
  void release_terminal();
  // Whether the terminal is in the program's mode now: it is held and the
  // run is in its foreground.
  bool terminal_in_mode() const;
  // The settings found, the ones given back at the end.
  termios found_settings() const;

  // Readable after the run was continued (SIGCONT); take_continued reads
  // it empty and says whether a continue came.
  int continued_fd() const { return continued_[0]; }
  bool take_continued();

  // Stops the run as the suspend key does: the terminal given back, the
  // process group stopped; it returns once the run is continued. False,
  // doing nothing, where SIGTSTP was ignored at start.
  bool suspend();

 private:
  int wake_[2] = {-1, -1};
  int continued_[2] = {-1, -1};
};

// While alive, the signals that end a run (those above) are held back, so
// that none can end the run inside a step that must finish or be undone
// first; one that comes meanwhile takes effect on release. Needs no watch.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld() { release(); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  void release();

 private:
  sigset_t previous_{};
  bool active_ = false;
};

}  // namespace lexiweave
