/*
 * Builds the shown text in one pass, byte by byte, looking one byte ahead only where a two-byte C1
 * control may start.
 */
#include "console/visible_text.h"

namespace lexiweave {

namespace {

constexpr unsigned char tab = '\t';
constexpr unsigned char del = 127;
constexpr unsigned char c1_lead = 0xc2;  // the first byte of U+0080 to U+00BF

bool is_c0(unsigned char byte) { return (byte < 32 && byte != tab) || byte == del; }

void append_caret(std::string& out, unsigned char control) {
  out += '^';
  // DEL needs its own case, since 127 + 64 is no ASCII character; ESC gives 27 + 64 = 91, "[".
  out += control == del ? '?' : static_cast<char>(control + 64);
}

}  // namespace

std::string visible_text(std::string_view typed) {
  std::string out;
  out.reserve(typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const auto byte = static_cast<unsigned char>(typed[i]);
    if (is_c0(byte)) {
      append_caret(out, byte);
      continue;
    }
    // A C2 that ends the text, or that leads a printable character such as C2 A9, passes
    // unchanged.
    if (byte == c1_lead && i + 1 < typed.size()) {
      const auto next = static_cast<unsigned char>(typed[i + 1]);
      if (next >= 0x80 && next <= 0x9f) {
        out += "M-";
        append_caret(out, static_cast<unsigned char>(next - 128));
        ++i;
        continue;
      }
    }
    out += static_cast<char>(byte);
  }
  return out;
}

}  // namespace lexiweave
