// The terminal's key decoder and line editor over arbitrary typed bytes and
// waits, the way the raw terminal drives them: every byte fed, and where
// the decoder holds the start of a key, the short wait for its rest may run
// out. The first byte picks the terminal's key settings; every further byte
// is typed, except 0xFF (which UTF-8 never sends), which says that the wait
// ran out here.
//
// It aborts on any crash or sanitizer report; on decoder keys that lose,
// add or reorder a typed byte, or are not what their kind says; on a kept
// line longer than 511 bytes or holding anything but printable ASCII and
// whole, valid UTF-8 characters other than the C1 controls; and on an echo
// that is anything but the kept characters, the editor's rub-outs and the
// line end.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/key_decoder.h"
#include "console/line_editor.h"

namespace {

using namespace lexiweave;

constexpr unsigned char wait_marker = 0xFF;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "keys_fuzzer: %s\n", why.c_str());
  std::abort();
}

// The length of the valid UTF-8 character at the start of text (not
// overlong, no surrogate, at most U+10FFFF), or 0.
std::size_t utf8_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b0 < 0x80) return 1;
  if (b0 >= 0xC2 && b0 <= 0xDF) length = 2;
  else if (b0 == 0xE0) length = 3, low = 0xA0;
  else if (b0 >= 0xE1 && b0 <= 0xEC) length = 3;
  else if (b0 == 0xED) length = 3, high = 0x9F;
  else if (b0 >= 0xEE && b0 <= 0xEF) length = 3;
  else if (b0 == 0xF0) length = 4, low = 0x90;
  else if (b0 >= 0xF1 && b0 <= 0xF3) length = 4;
  else if (b0 == 0xF4) length = 4, high = 0x8F;
  else return 0;
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < low || b > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

// A character the screen shows as itself: printable ASCII, or valid UTF-8
// beyond ASCII that is not a C1 control (U+0080 to U+009F).
std::size_t shown_length(std::string_view text) {
  const std::size_t length = utf8_length(text);
  if (length == 0) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (length == 1) return b0 >= 0x20 && b0 <= 0x7E ? 1 : 0;
  if (b0 == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F) return 0;
  return length;
}

// The number of characters in text, each one the screen shows; -1 if any
// byte is not part of one.
int shown_characters(std::string_view text) {
  int count = 0;
  while (!text.empty()) {
    const std::size_t length = shown_length(text);
    if (length == 0) return -1;
    text.remove_prefix(length);
    ++count;
  }
  return count;
}

// The number of characters that an erasing echo rubs out: each one is n
// backspaces, n blanks, n backspaces for a character n columns wide (n at
// least 1); -1 when the echo is anything else.
int rubbed_out(std::string_view echo) {
  int count = 0;
  while (!echo.empty()) {
    std::size_t n = 0;
    while (n < echo.size() && echo[n] == '\b') ++n;
    if (n == 0 || echo.size() < 3 * n) return -1;
    if (echo.substr(n, n) != std::string(n, ' ') || echo.substr(2 * n, n) != std::string(n, '\b'))
      return -1;
    echo.remove_prefix(3 * n);
    ++count;
  }
  return count;
}

// The key settings of the terminal, from the first byte.
EditKeys keys_from(unsigned char choice) {
  TerminalKeys terminal;
  if ((choice & 1) != 0) terminal.suspend = 0;  // no job control: Ctrl-Z ends the input
  if ((choice & 2) != 0) terminal.erase = keys::backspace;
  if ((choice & 4) != 0) terminal.kill = 0;
  if ((choice & 8) != 0) terminal.end_of_file = 0;
  return EditKeys::from(terminal);
}

void check_keys(std::string_view typed) {
  KeyDecoder decoder;
  std::string keys_bytes;
  Key key;
  const auto take_all = [&] {
    while (decoder.take(key)) {
      if (key.bytes.empty()) fail("an empty key");
      const auto first = static_cast<unsigned char>(key.bytes[0]);
      switch (key.kind) {
        case Key::Kind::byte:
          if (key.bytes.size() != 1 || first >= 0x80) fail("a byte key that is not one ASCII byte");
          break;
        case Key::Kind::character:
          if (key.bytes.size() < 2 || utf8_length(key.bytes) != key.bytes.size())
            fail("a character key that is not one valid UTF-8 character");
          break;
        case Key::Kind::sequence:
          if (first != keys::escape || key.bytes.size() > KeyDecoder::longest_sequence)
            fail("a sequence key that does not start with Escape or is too long");
          break;
        case Key::Kind::invalid:
          if (utf8_length(key.bytes) == key.bytes.size()) fail("an invalid key that is valid");
          break;
      }
      keys_bytes += key.bytes;
    }
  };
  std::string fed;
  for (const char c : typed) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == wait_marker) {
      if (decoder.holding()) decoder.wait_ran_out();
    } else {
      decoder.feed(byte);
      fed += c;
    }
    take_all();
  }
  decoder.wait_ran_out();
  take_all();
  if (decoder.holding()) fail("the decoder still holds bytes after the wait ran out");
  if (keys_bytes != fed) fail("the keys are not the typed bytes, whole and in order");
}

void check_editor(unsigned char choice, std::string_view typed) {
  LineEditor editor(keys_from(choice));
  for (const char c : typed) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == wait_marker && !editor.holding()) continue;
    const std::string before = editor.line();
    const EditStep step = byte == wait_marker ? editor.wait_ran_out() : editor.feed(byte);
    const std::string& line = editor.line();
    if (line.size() > max_line) fail("the line holds more than 511 bytes");
    // The line only grows by a kept character and shrinks by whole ones
    // (both checked below), so it stays one of characters the screen shows.
    switch (step.edit) {
      case Edit::kept:
        if (step.echo.empty() || line != before + step.echo || shown_characters(step.echo) != 1)
          fail("a kept key that does not echo the one character it added");
        break;
      case Edit::erased:
      case Edit::line_erased: {
        if (!before.starts_with(line) || line.size() == before.size())
          fail("an erase that did not shorten the line at its end");
        // A character of no width (a combining mark) has nothing to rub out.
        const int erased = shown_characters(std::string_view(before).substr(line.size()));
        if (erased <= 0) fail("an erase that cut a character");
        const int rubbed = rubbed_out(step.echo);
        if (rubbed < 0 || rubbed > erased) fail("an erase that does not rub out what it erased");
        if (step.edit == Edit::line_erased && !line.empty()) fail("a line erase left characters");
        break;
      }
      case Edit::line_ended:
        if (step.echo != "\r\n" || line != before) fail("a line end that is not CR LF alone");
        editor.clear();
        break;
      case Edit::end_of_input:
        if (!before.empty()) fail("the end of the input on a line with characters");
        [[fallthrough]];
      case Edit::interrupt:
      case Edit::quit:
      case Edit::suspend:
      case Edit::refused:
      case Edit::pending:
        if (!step.echo.empty() || line != before) fail("a key that changes nothing echoed or changed");
        // The read ends for the signal keys and the end of the input; a
        // suspended read goes on with its line.
        if (step.edit != Edit::refused && step.edit != Edit::pending && step.edit != Edit::suspend)
          editor.clear();
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Widths of characters as a UTF-8 terminal has them.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view typed(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_keys(typed);
  check_editor(data[0], typed);
  return 0;
}
