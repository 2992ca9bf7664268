// The console, file and printer services that every other part of the
// program uses. Nothing above this layer touches a terminal, a file or a
// process; it talks to a Terminal and to Devices through these functions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/drawing_setup.h"
#include "console/format.h"
#include "console/text_filter_options.h"

namespace lexiweave {

// Thrown to end the run from wherever it is; run_program catches it and
// returns the status.
struct ProgramEnd {
  int status;
};

// How a line read ended.
enum class LineRead {
  whole,  // the line as typed
  cut,    // the line lost bytes on the way (it was longer than max_line, or
          // held a NUL byte); what was kept is given
  ended,  // the end of input; the line is empty
};

// The keyboard and screen. Implementations: redirected input read line by
// line, a real terminal, and byte scripts in tests.
class Terminal {
 public:
  static constexpr int no_key = -2;

  virtual ~Terminal() = default;

  // One typed line, without its line end, echoed as typed.
  virtual LineRead read_line(std::string& line) = 0;
  // One key without echo: 0 to 255, or -1 at the end of input.
  virtual int read_key() = 0;
  // A key if one is waiting (it is taken), otherwise no_key. Never waits.
  virtual int poll_key() = 0;
  // Waits until a key is waiting and returns the microseconds waited, at
  // least 1. The key stays for poll_key or read_key.
  virtual std::int64_t wait_for_key() = 0;
  // True once a read has met an end of input that cannot be typed past.
  virtual bool input_ended() const = 0;
  // Screen bytes, exactly as they are to appear.
  virtual void write(std::string_view bytes) = 0;
  // Sends what write has buffered.
  virtual void flush() {}
  // Why the screen stopped taking bytes (an errno); 0 while it takes them.
  // Once it has failed, what is written to it is dropped.
  virtual int screen_error() const { return 0; }
  // A keyboard whose keys may act while the program is busy, for a wait
  // to watch beside its own descriptors (-1: none); when it is readable,
  // look_at_keyboard takes the keys in, and may end the run.
  virtual int keyboard_fd() const { return -1; }
  virtual void look_at_keyboard() {}
};

// Where a page goes: the console, the printer or a file.
class OutputStream {
 public:
  enum class Kind { console, printer, file };

  explicit OutputStream(Kind kind) : kind_(kind) {}
  virtual ~OutputStream() = default;

  Kind kind() const { return kind_; }
  virtual void write(std::string_view bytes) = 0;
  // Finishes the stream: a file is written out and closed, a printer job is
  // submitted. False when the bytes did not all reach their place.
  virtual bool close() = 0;

 private:
  Kind kind_;
};

// Page files and the printer.
class Devices {
 public:
  virtual ~Devices() = default;
  // Creates (or empties) the named file; null when that is not possible.
  virtual std::unique_ptr<OutputStream> create_file(const std::string& name) = 0;
  // A printer job that starts with its first byte; failures show at close.
  // page: the size of each copy, for a printer that lays out text itself.
  virtual std::unique_ptr<OutputStream> open_printer(const PageExtent& page) = 0;
  // The paper, font and date that pictures of pages are drawn with.
  virtual DrawingSetup drawing_setup() = 0;
  // Says at once on standard error, beside what the dialog says, why the
  // outside world failed: "PROGRAM: NAME: REASON", the program being the
  // one these devices serve.
  virtual void report_failure(std::string_view name, std::string_view reason) = 0;
};

// The state of the console services: the devices and the text left over
// from the last number read.
struct Console {
  Terminal& terminal;
  Devices& devices;
  std::string pending_text;
  int pushed_back_key = Terminal::no_key;
};

void console_write(Console& console, std::string_view bytes);

template <class... Args>
void console_print(Console& console, std::string_view format, const Args&... args) {
  console_write(console, format_text(format, args...));
}

// Reads a line (at most 511 characters). False reports the end of input.
bool read_line(Console& console, std::string& line);
// Reads a line as read_line does, and tells whether it lost bytes, for a
// caller to whom a shortened line means something else (a file name). A
// NUL byte counts as lost from there on, whichever terminal kept it.
LineRead read_whole_line(Console& console, std::string& line);

// Reads a number into value: 1 when one was read, 0 when the answer held no
// number (value unchanged), -1 at the end of input.
int read_int(Console& console, std::int16_t& value);

// One key, echoed when printable. 0 to 255; -1 for Ctrl-Z or end of input.
int read_key_echo(Console& console);
// One key without echo: 0 to 255, -1 at the end of input.
int read_key(Console& console);
// Whether a key is waiting; a key found is kept for the next key read.
bool key_ready(Console& console);
// Waits for a key; returns the microseconds waited.
std::int64_t wait_for_key(Console& console);
// True once the input has ended for good.
bool input_ended(const Console& console);

// Whether the screen has stopped taking bytes (a full disk, a reader that
// went away). The dialog goes on regardless: its pages and print jobs are
// made as answered.
bool screen_failed(const Console& console);
// Says on standard error why the screen failed, as
// "PROGRAM: standard output: REASON"; nothing when it did not fail or when
// its reader went away (EPIPE), who needs no telling.
void report_screen_failure(Console& console);

// Says a failure of the outside world on standard error (Devices).
void report_failure(Console& console, std::string_view name, std::string_view reason);

// "CON:", "PRN:" and "LST:" (in any case) are the console and the printer
// and never fail; any other name is a file, created or emptied. Null when
// the file cannot be created. page: the size of the page, which the
// printer lays its copies out to fit.
std::unique_ptr<OutputStream> open_output(Console& console, const std::string& name,
                                          const PageExtent& page);

// What a picture of a page is drawn with on this system.
DrawingSetup drawing_setup(Console& console);

template <class... Args>
void stream_print(OutputStream& stream, std::string_view format, const Args&... args) {
  stream.write(format_text(format, args...));
}

// Closes the stream; false when its bytes did not all arrive. Closing a file
// also discards the pending text of read_int.
bool close_output(Console& console, OutputStream& stream);

}  // namespace lexiweave
