// Plain byte sources and sinks under the terminals: a file descriptor here;
// tests and the fuzzer bring strings (tests/support/string_streams.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/fd_writer.h"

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
class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::size_t read_some(char* buffer, std::size_t size) override;

 private:
  int fd_;
};

// Buffers writes to a file descriptor until flush. Write errors (a closed
// or broken standard output) are dropped: the dialog must still end.
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : writer_(fd) {}
  ~FdSink() override { flush(); }
  void write(std::string_view bytes) override { writer_.write(bytes); }
  void flush() override { writer_.flush(); }

 private:
  FdWriter writer_;
};

}  // namespace lexiweave
