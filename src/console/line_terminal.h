// The terminal of a run whose standard input is redirected: every answer is
// one line. A key is the first byte of its line (an empty line is Enter),
// and the screen shows each line as a terminal would have echoed it.
#pragma once

#include <string>

#include "console/byte_stream.h"
#include "console/console.h"
#include "console/keys.h"

namespace lexiweave {

class LineTerminal final : public Terminal {
 public:
  LineTerminal(ByteSource& input, ByteSink& screen) : input_(input), screen_(screen) {}

  LineRead read_line(std::string& line) override;
  int read_key() override;
  // A redirected input always has its answer waiting, so this reads it.
  int poll_key() override { return read_key(); }
  std::int64_t wait_for_key() override { return 1; }
  bool input_ended() const override { return ended_; }
  void write(std::string_view bytes) override { screen_.write(bytes); }
  void flush() override { screen_.flush(); }
  int screen_error() const override { return screen_.error(); }

 private:
  // The next line's kept text.
  LineRead next_line(std::string& line);
  int next_byte();

  ByteSource& input_;
  ByteSink& screen_;
  char buffer_[4096];
  std::size_t buffered_ = 0;
  std::size_t at_ = 0;
  bool after_cr_ = false;
  bool exhausted_ = false;  // the source has no more bytes
  bool ended_ = false;      // a read has returned the end of the input
};

}  // namespace lexiweave
