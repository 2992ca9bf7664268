// Plain byte sources and sinks under the terminals: a file descriptor here;
// tests and the fuzzer bring strings (tests/support/string_streams.h).
#pragma once


#include <cstddef>
#include <string>
#include <string_view>

#include "console/fd_writer.h"
#include "console/signals.h"

namespace lexiweave {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to size bytes into buffer; 0 only at the end of the input.
  virtual std::size_t read_some(char* buffer, std::size_t size) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void flush() {}
  // Why the bytes stopped going out (an errno); 0 while they go.
  virtual int error() const { return 0; }
};

// Reads a file descriptor; a read error counts as the end of the input,
// but a descriptor that does not block (O_NONBLOCK) is waited for. With a
// watch, an ending signal ends a waiting read, and the run.
class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd, const SignalWatch* signals = nullptr) : fd_(fd), signals_(signals) {}
  std::size_t read_some(char* buffer, std::size_t size) override;

 private:
  int fd_;
  const SignalWatch* signals_;
};

// Buffers writes to a file descriptor until flush. After a write error (a
// full disk, a broken standard output) the bytes are dropped: the dialog
// must still end. With a watch, a write after an ending signal ends the
// run, and what is still buffered then is dropped, so that a screen that
// takes no bytes cannot hold the end up. A sink that is also written while
// the run ends (standard error) drops such a write instead.
class FdSink final : public ByteSink {
 public:
  enum class AfterSignal { end_run, drop };

  explicit FdSink(int fd, const SignalWatch* signals = nullptr,
                  AfterSignal after = AfterSignal::end_run)
      : signals_(after == AfterSignal::end_run ? signals : nullptr), writer_(fd) {
    if (signals != nullptr) writer_.give_up_at_signals(*signals);
  }
  ~FdSink() override { flush(); }
  void write(std::string_view bytes) override {
    if (signals_ != nullptr) signals_->end_if_caught();
    writer_.write(bytes);
  }
  void flush() override { writer_.flush(); }
  int error() const override { return writer_.error(); }

 private:
  const SignalWatch* signals_;
  FdWriter writer_;
};

}  // namespace lexiweave
