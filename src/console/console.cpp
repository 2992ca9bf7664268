/*
 * Passes the dialog's text, keys and numbers to a Terminal, and its pages and failure reports to
 * Devices, mostly by plain forwarding. Two things stay in Console between calls: pending_text,
 * what is left of a line after read_int took a number, and pushed_back_key, a key that key_ready
 * has already taken. So read_key and read_key_echo look at the kept key before the terminal, and
 * read_int asks for a line only when no text is left.
 */
#include "console/console.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>

#include "console/keys.h"

namespace lexiweave {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_printable(int key) { return key >= 32 && key <= 126; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // toupper is undefined for negative values other than EOF, and a plain char above 127
           // may be negative.
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

int take_pushed_back_key(Console& console) {
  const int key = console.pushed_back_key;
  console.pushed_back_key = Terminal::no_key;
  return key;
}

// Shows a page on the screen.
class ConsoleStream final : public OutputStream {
 public:
  explicit ConsoleStream(Terminal& terminal) : OutputStream(Kind::console), terminal_(terminal) {}
  void write(std::string_view bytes) override { terminal_.write(bytes); }
  // There is nothing to submit or close here; bytes the screen lost show in screen_failed instead.
  bool close() override { return true; }

 private:
  Terminal& terminal_;
};

}  // namespace

void console_write(Console& console, std::string_view bytes) { console.terminal.write(bytes); }

bool read_line(Console& console, std::string& line) {
  return console.terminal.read_line(line) != LineRead::ended;
}

LineRead read_whole_line(Console& console, std::string& line) {
  const LineRead read = console.terminal.read_line(line);
  const std::size_t nul = line.find('\0');
  if (nul == std::string::npos) return read;
  // The NUL and all after it go, and the result is cut even where the terminal said whole.
  line.erase(nul);
  return LineRead::cut;
}

int read_int(Console& console, std::int16_t& value) {
  std::string& text = console.pending_text;
  // The line is read straight into pending_text, so what follows the number is already in place
  // for the next call.
  if (text.empty() && !read_line(console, text)) return -1;

  std::size_t at = 0;
  while (at < text.size() && is_blank(text[at])) ++at;
  const bool negative = at < text.size() && text[at] == '-';
  if (negative) ++at;
  const std::size_t first_digit = at;
  // Saturates instead of wrapping: 70000 copies must not become 4464.
  long magnitude = 0;
  // One above the largest int16_t, so that -32768 can be reached. The sum below is at most 327689
  // before it is clamped, which fits a long.
  constexpr long limit = 32768;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    magnitude = std::min(limit, magnitude * 10 + (text[at] - '0'));
    ++at;
  }
  // The whole text is thrown away, or the same abc would answer 0 on every later call.
  if (at == first_digit) {
    text.clear();
    return 0;
  }
  const long number = negative ? -magnitude : std::min(magnitude, limit - 1);
  value = static_cast<std::int16_t>(number);

  std::size_t rest = at;
  while (rest < text.size() && is_blank(text[rest])) ++rest;
  // Blanks left behind would make the next call answer 0 instead of reading a new line. After the
  // 20 of "20 15", " 15" stays.
  if (rest == text.size())
    text.clear();
  else
    text.erase(0, at);
  return 1;
}

int read_key_echo(Console& console) {
  int key;
  if (console.pushed_back_key != Terminal::no_key) {
    key = take_pushed_back_key(console);
  } else {
    key = console.terminal.read_key();
    if (is_printable(key)) console.terminal.write(std::string(1, static_cast<char>(key)));
  }
  return key == keys::control_z ? -1 : key;
}

int read_key(Console& console) {
  if (console.pushed_back_key != Terminal::no_key) return take_pushed_back_key(console);
  return console.terminal.read_key();
}

bool key_ready(Console& console) {
  // poll_key takes the key, so polling over a kept one would lose it. The -1 of an ended input is
  // not no_key and counts as a key.
  if (console.pushed_back_key == Terminal::no_key) console.pushed_back_key = console.terminal.poll_key();
  return console.pushed_back_key != Terminal::no_key;
}

std::int64_t wait_for_key(Console& console) { return console.terminal.wait_for_key(); }

bool input_ended(const Console& console) { return console.terminal.input_ended(); }

bool screen_failed(const Console& console) { return console.terminal.screen_error() != 0; }

void report_screen_failure(Console& console) {
  const int error = console.terminal.screen_error();
  if (error == 0 || error == EPIPE) return;
  report_failure(console, "standard output", std::strerror(error));
}

void report_failure(Console& console, std::string_view name, std::string_view reason) {
  console.devices.report_failure(name, reason);
}

std::unique_ptr<OutputStream> open_output(Console& console, const std::string& name,
                                          const PageExtent& page) {
  if (equals_ignoring_case(name, "CON:")) return std::make_unique<ConsoleStream>(console.terminal);
  if (equals_ignoring_case(name, "PRN:") || equals_ignoring_case(name, "LST:"))
    return console.devices.open_printer(page);
  return console.devices.create_file(name);
}

DrawingSetup drawing_setup(Console& console) { return console.devices.drawing_setup(); }

bool close_output(Console& console, OutputStream& stream) {
  if (stream.kind() == OutputStream::Kind::file) console.pending_text.clear();
  return stream.close();
}

}  // namespace lexiweave
