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
};

// Reads a file descriptor; a read error counts as the end of the input.
// With a watch, an ending signal ends a waiting read, and the run.
class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd, const SignalWatch* signals = nullptr) : fd_(fd), signals_(signals) {}
  std::size_t read_some(char* buffer, std::size_t size) override;

 private:
  int fd_;
  const SignalWatch* signals_;
};

// Buffers writes to a file descriptor until flush. Write errors (a closed
// or broken standard output) are dropped: the dialog must still end. With
// a watch, a write after an ending signal ends the run, and what is still
// buffered then is dropped, so that a screen that takes no bytes cannot
// hold the end up.
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd, const SignalWatch* signals = nullptr) : signals_(signals), writer_(fd) {
    if (signals != nullptr) writer_.give_up_when(signals->caught_flag());
  }
  ~FdSink() override { flush(); }
  void write(std::string_view bytes) override {
    if (signals_ != nullptr) signals_->end_if_caught();
    writer_.write(bytes);
  }
  void flush() override { writer_.flush(); }

 private:
  const SignalWatch* signals_;
  FdWriter writer_;
};

}  // namespace lexiweave
