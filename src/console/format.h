// The small printf of the console layer: "%d", "%s" and "%c", nothing else.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lexiweave {

// One value for a format text. "%d" and "%c" take a number, "%s" a text.
struct FormatArg {
  FormatArg(int value) : number(value) {}
  FormatArg(std::string_view value) : text(value), is_text(true) {}
  FormatArg(const char* value) : text(value), is_text(true) {}
  FormatArg(const std::string& value) : text(value), is_text(true) {}

  int number = 0;
  std::string_view text;
  bool is_text = false;
};

// Appends the formatted text to out. Every line feed goes out as carriage
// return and line feed; "%c" of 0 writes nothing; "%%" is a percent sign.
void append_formatted(std::string& out, std::string_view format,
                      std::span<const FormatArg> args);

template <class... Args>
std::string format_text(std::string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  std::string out;
  append_formatted(out, format, std::span(list, sizeof...(Args)));
  return out;
}

}  // namespace lexiweave
