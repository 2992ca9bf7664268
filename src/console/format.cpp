/*
 * Expands a format text in one pass from left to right, taking the next value for each conversion
 * and sending literal characters and text values alike through one routine that widens line feeds.
 */
#include "console/format.h"

#include <cassert>

namespace lexiweave {

namespace {

void append_byte(std::string& out, char byte) {
  if (byte == '\n') out += '\r';
  out += byte;
}

}  // namespace

void append_formatted(std::string& out, std::string_view format,
                      std::span<const FormatArg> args) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char ch = format[i];
    // A percent sign at the very end has no conversion after it and is copied as it stands, so
    // "100%" comes out whole.
    if (ch != '%' || i + 1 == format.size()) {
      append_byte(out, ch);
      continue;
    }
    const char conversion = format[++i];
    if (conversion == '%') {
      out += '%';
      continue;
    }
    assert(next < args.size() && "format text names more values than given");
    const FormatArg& arg = args[next++];
    switch (conversion) {
      case 'd':
        out += std::to_string(arg.number);
        break;
      case 's':
        for (char c : arg.text) append_byte(out, c);
        break;
      case 'c':
        if (static_cast<unsigned char>(arg.number) != 0)
          append_byte(out, static_cast<char>(arg.number));
        break;
      default:
        assert(false && "unknown conversion");
    }
  }
}

}  // namespace lexiweave
