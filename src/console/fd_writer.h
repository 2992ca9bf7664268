// The one way bytes go out to a descriptor: the screen, a page file and the
// printer's pipe all buffer here and are written out whole.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace lexiweave {

class SignalWatch;
class Terminal;

class FdWriter {
 public:
  // Bytes are held until this many are waiting, or until flush.
  static constexpr std::size_t buffer_limit = 1 << 16;

  // fd: where the bytes go; it is not closed here.
  explicit FdWriter(int fd) : fd_(fd) {}
  // A descriptor that is opened only when the first bytes go out (a
  // printer job that must not start empty); -1 from open fails the writer.
  explicit FdWriter(std::function<int()> open) : open_(std::move(open)) {}

  // The call that carries the bytes: the system's write unless one is given
  // (page files take theirs from FileCalls, which a test can make fail).
  using WriteCall = std::function<ssize_t(int fd, const char* bytes, std::size_t size)>;
  void write_through(WriteCall call) { write_call_ = std::move(call); }

  // Once set (by a signal handler), a flush stops waiting for a descriptor
  // that does not take its bytes and drops them, failing the writer: the
  // run is ending.
  void give_up_when(const volatile std::sig_atomic_t* flag) { give_up_ = flag; }
  // A descriptor that does not block (O_NONBLOCK) waits here whenever it
  // takes no byte; false gives up, failing the writer. Without it, the
  // descriptor alone is polled.
  void wait_with(std::function<bool(int fd)> wait_writable) { wait_ = std::move(wait_writable); }
  // Both of the above from the run's watch: a slow reader is waited for,
  // but not past an ending signal. With a keyboard, its keys act during
  // the wait as they do while the program is busy (wait_watching_keys).
  void give_up_at_signals(const SignalWatch& signals, Terminal* keyboard = nullptr);

  // Dropped once a write has failed.
  void write(std::string_view bytes);
  // Writes out what is held; false once any write has failed.
  bool flush();
  bool failed() const { return failed_; }
  // The errno of the write that failed; 0 while none has, or when the wait
  // or the open failed instead.
  int error() const { return error_; }
  // The descriptor, -1 while it is not open yet.
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::function<int()> open_;
  WriteCall write_call_;
  const volatile std::sig_atomic_t* give_up_ = nullptr;
  std::function<bool(int)> wait_;
  std::string buffer_;
  bool failed_ = false;
  int error_ = 0;
};

// For a descriptor that does not block (O_NONBLOCK) and has just answered
// EAGAIN: waits until it is ready for events (POLLIN or POLLOUT), or has
// hung up, or a signal came; the caller then tries again.
void wait_until_ready(int fd, short events);

// The wait of a run that is busy at a terminal: up to timeout_ms (-1: for
// ever) until fd (-1: none) is ready for events or has hung up, a signal
// has been caught (signals may be null), or keys are typed at keyboard
// (may be null), which are then taken in, so that the interrupt, quit and
// suspend keys act, and may end the run. True when fd is ready; false when
// the caller is to look again.
bool wait_watching_keys(int fd, short events, const SignalWatch* signals, Terminal* keyboard,
                        int timeout_ms);

}  // namespace lexiweave
