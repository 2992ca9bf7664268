// The terminal of a run whose standard input is a terminal: whole keys,
// single keys without Enter, lines through the line editor, the
// terminal's own interrupt, quit, suspend, end-of-file, erase and kill
// keys, and the user's terminal settings always given back.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/fd_writer.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "console/signals.h"

namespace lexiweave {

// The terminal is in the program's mode (console/terminal_mode.h) from
// construction to destruction, so keys typed while the program is busy
// wait, unechoed, for the question that takes them. The signal keys act
// the moment they are seen, also while the program is busy (it looks at
// the keyboard whenever it writes to the screen, and the printer's waits
// ask it to): the interrupt key ends the run with "*Control C*" and 130,
// the quit key with 131, and the suspend key stops the run as the
// terminal would.
//
// With a signal watch, the ending signals give the terminal its settings
// back at once and end the run: the waiting read, or the next screen
// write, throws ProgramEnd. After a stop the program's mode comes back
// once the run is in the foreground again, and a question that was
// waiting is shown again. Without one (tests in this process), no signal
// is handled and the suspend key does nothing.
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
  int keyboard_fd() const override { return !ended_ && keyboard_ours() ? keyboard_ : -1; }
  void look_at_keyboard() override;

 private:
  enum class Fill { got, none, ended };
  enum class Waiting { nothing, key, line };

  // Waits up to timeout_ms (-1: for ever) for typed bytes.
  Fill fill(int timeout_ms);
  // Reads what the keyboard has and takes it in.
  Fill read_keyboard();
  // Typed bytes in, to wait for the reads.
  void take_in(const char* bytes, std::size_t count);
  // Acts on a signal key: the interrupt and quit keys end the run, the
  // suspend key stops it; false for any other key.
  bool signal_key(unsigned char byte);
  // While the program is busy: the signal keys among the typed keys act.
  void act_on_signal_keys();
  // The next whole key of a single-key read; false once the input ended.
  // With may_wait false, only typed keys (their rest may take its short
  // wait); false then when none is waiting.
  bool next_key(Key& key, bool may_wait);
  int single_key(bool may_wait);
  // A terminal that sends CR LF for Enter must not answer twice.
  void drop_lf_after_cr();
  void continued();
  void use_keys_of(const termios& settings);
  bool in_mode() const;
  bool keyboard_ours() const;
  [[noreturn]] void end_for_control_c();
  void suspend();
  void end_if_signalled();
  void send();

  int keyboard_;
  FdWriter screen_;
  SignalWatch* signals_;
  bool held_ = false;
  termios found_{};  // without a signal watch
  std::string typed_;
  std::size_t at_ = 0;
  std::size_t scanned_ = 0;  // typed_ before this looked at for signal keys
  bool ended_ = false;
  // The last key answered a single-key question: an Enter after it is
  // taken with it.
  bool after_single_key_ = false;
  Waiting waiting_ = Waiting::nothing;
  std::string screen_line_;  // what the screen's last line shows, from its start
  EditKeys keys_ = EditKeys::standard();
  KeyDecoder decoder_;
  LineEditor editor_{keys_};
};

}  // namespace lexiweave
