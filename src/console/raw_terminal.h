// The terminal of a run whose standard input is a terminal: single keys
// without Enter, lines through the line editor, Ctrl-C, and the user's
// terminal settings always given back.
#pragma once

#include <termios.h>

#include <array>
#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/fd_writer.h"
#include "console/line_editor.h"
#include "console/signals.h"

namespace lexiweave {

// Raw mode (no line editing, no echo, no signal keys) holds only while a
// read waits; every read gives the settings back as it found them, also
// when it ends the run.
//
// With a signal watch, the ending signals (console/signals.h) give the
// terminal its settings back at once and end the run: the waiting read, or
// the next screen write, throws ProgramEnd.
class RawTerminal final : public Terminal {
 public:
  // keyboard: a terminal; screen: where the screen bytes go (usually the
  // same terminal).
  RawTerminal(int keyboard, int screen, SignalWatch* signals = nullptr);
  ~RawTerminal() override;
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // The editor refuses keys beyond max_line, so no line is ever cut here.
  LineRead read_line(std::string& line) override;
  int read_key() override;
  int poll_key() override;
  std::int64_t wait_for_key() override;
  bool input_ended() const override { return ended_; }
  void write(std::string_view bytes) override;
  void flush() override;
  int screen_error() const override { return screen_.error(); }

 private:
  class RawMode;
  enum class Fill { got, none, ended };

  // Waits up to timeout_ms (-1: for ever) for typed bytes, in raw mode.
  Fill fill(RawMode& raw, int timeout_ms);
  // The next typed byte, waiting for it; -1 once the input has ended.
  int next_byte(RawMode& raw);
  // A key read: the interrupt key ends the run.
  int take_key(int key);
  // A terminal that sends CR LF for Enter must not answer twice.
  void drop_lf_after_cr();
  [[noreturn]] void end_for_control_c();
  void end_if_signalled();
  void send();

  // False when the keyboard has no settings to change (it is gone).
  bool enter_raw();
  void leave_raw();

  int keyboard_;
  FdWriter screen_;
  termios found_{};  // as the waiting read found them
  std::array<char, 512> buffer_{};
  std::size_t at_ = 0;
  std::size_t buffered_ = 0;
  bool ended_ = false;
  EditKeys keys_ = EditKeys::standard();
  LineEditor editor_{keys_};
  SignalWatch* signals_;
};

}  // namespace lexiweave
