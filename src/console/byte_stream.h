// Plain byte sources and sinks under the terminals: a file descriptor, or a
// string in tests and under the fuzzer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read_some(char* buffer, std::size_t size) override;

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

class StringSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { bytes_ += bytes; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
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
  explicit FdSink(int fd) : fd_(fd) {}
  ~FdSink() override { flush(); }
  void write(std::string_view bytes) override;
  void flush() override;

 private:
  int fd_;
  std::string buffer_;
  bool broken_ = false;
};

}  // namespace lexiweave
