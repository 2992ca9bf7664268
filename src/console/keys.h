// The key codes the console layer gives a meaning, and the longest line a
// read keeps.
#pragma once

#include <chrono>
#include <cstddef>

namespace lexiweave {

namespace keys {

inline constexpr int control_c = 3;
inline constexpr int control_d = 4;
inline constexpr int backspace = 8;  // Ctrl-H
inline constexpr int tab = 9;
inline constexpr int line_feed = '\n';
inline constexpr int enter = '\r';  // what a single-key read returns for Enter
inline constexpr int control_u = 21;
inline constexpr int control_w = 23;
inline constexpr int control_x = 24;
inline constexpr int control_z = 26;
inline constexpr int escape = 27;
inline constexpr int control_backslash = 28;
inline constexpr int erase = 127;  // DEL

}  // namespace keys

// How long the rest of a key that a terminal sends as several bytes may
// take to come; an Escape with nothing after it for this long is the
// Escape key alone.
inline constexpr std::chrono::milliseconds rest_of_key_wait{50};

// The longest line a read keeps, in bytes; further bytes of the line are
// dropped (redirected input) or refused (the line editor).
inline constexpr std::size_t max_line = 511;

}  // namespace lexiweave
