// Input for in-process runs that must end by themselves. Once the input has
// ended, a sound dialog asks only a bounded number of questions more (each
// question with a default once, and the can't-fit question once per word);
// a question asked again and again after the end is a loop that would never
// finish, and these classes turn it into a failure at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "console/byte_stream.h"
#include "console/console.h"

namespace lexiweave::testing {

// More reads after the end than any sound run makes: 100 words, each of
// which may meet the can't-fit question, and a handful of questions with a
// default.
inline constexpr int reads_after_end_budget = 1000;

// A string source that counts the reads that find nothing left.
class BudgetedSource final : public ByteSource {
 public:
  BudgetedSource(std::string bytes, std::function<void()> on_exhausted,
                 int budget = reads_after_end_budget)
      : bytes_(std::move(bytes)), on_exhausted_(std::move(on_exhausted)), budget_(budget) {}

  std::size_t read_some(char* buffer, std::size_t size) override {
    if (at_ == bytes_.size()) {
      if (++empty_reads_ > budget_) on_exhausted_();
      return 0;
    }
    const std::size_t count = std::min(size, bytes_.size() - at_);
    bytes_.copy(buffer, count, at_);
    at_ += count;
    return count;
  }

  int empty_reads() const { return empty_reads_; }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  std::function<void()> on_exhausted_;
  int budget_;
  int empty_reads_ = 0;
};

// A source that hands out one byte per read, so that every line end and
// every CR LF pair falls on a buffer boundary somewhere.
class TrickleSource final : public ByteSource {
 public:
  explicit TrickleSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read_some(char* buffer, std::size_t size) override {
    if (at_ == bytes_.size() || size == 0) return 0;
    buffer[0] = bytes_[at_++];
    return 1;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// Passes everything to the terminal underneath and counts the reads made
// after the input has ended. A terminal that has met the end of its input
// need not ask its byte source again (the redirected-input terminal does
// not), so the source alone cannot see such a loop; this layer can.
class BudgetedTerminal final : public Terminal {
 public:
  BudgetedTerminal(Terminal& inner, std::function<void()> on_exhausted,
                   int budget = reads_after_end_budget)
      : inner_(inner), on_exhausted_(std::move(on_exhausted)), budget_(budget) {}

  LineRead read_line(std::string& line) override {
    count_read();
    return inner_.read_line(line);
  }
  int read_key() override {
    count_read();
    return inner_.read_key();
  }
  int poll_key() override {
    count_read();
    return inner_.poll_key();
  }
  std::int64_t wait_for_key() override { return inner_.wait_for_key(); }
  bool input_ended() const override { return inner_.input_ended(); }
  void write(std::string_view bytes) override { inner_.write(bytes); }
  void flush() override { inner_.flush(); }

  int reads_after_end() const { return reads_after_end_; }

 private:
  void count_read() {
    if (inner_.input_ended() && ++reads_after_end_ > budget_) on_exhausted_();
  }

  Terminal& inner_;
  std::function<void()> on_exhausted_;
  int budget_;
  int reads_after_end_ = 0;
};

}  // namespace lexiweave::testing
