// The bytes of a run held in strings: typed answers in, the screen out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/byte_stream.h"

namespace lexiweave {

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
  void write(std::string_view bytes) override {
    if (error_ == 0) bytes_ += bytes;
  }
  const std::string& bytes() const { return bytes_; }
  // From now on the bytes are lost, as on a full disk (error ENOSPC).
  void fail_with(int error) { error_ = error; }
  int error() const override { return error_; }

 private:
  std::string bytes_;
  int error_ = 0;
};

}  // namespace lexiweave
