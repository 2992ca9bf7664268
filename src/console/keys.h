// The key codes the console layer gives a meaning, and the longest line a
// read keeps.
#pragma once

#include <cstddef>

namespace lexiweave {

namespace keys {

inline constexpr int control_c = 3;
inline constexpr int control_d = 4;
inline constexpr int backspace = 8;  // Ctrl-H
inline constexpr int line_feed = '\n';
inline constexpr int enter = '\r';  // what a single-key read returns for Enter
inline constexpr int control_u = 21;
inline constexpr int control_x = 24;
inline constexpr int control_z = 26;
inline constexpr int escape = 27;
inline constexpr int erase = 127;  // DEL

}  // namespace keys

// The longest line a read keeps, in bytes; further bytes of the line are
// dropped (redirected input) or refused (the line editor).
inline constexpr std::size_t max_line = 511;

}  // namespace lexiweave
