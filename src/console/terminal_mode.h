// The program's mode of the terminal, made from the settings it found:
// no echo, no line editing, no signals from keys, Ctrl-S and Ctrl-Q
// ordinary keys; output settings as found, since the program writes CR LF
// itself. Plain field arithmetic, so that a signal handler may use it.
#pragma once

#include <termios.h>

#include <cstring>

namespace lexiweave {

inline termios program_mode(const termios& found) noexcept {
  termios mode = found;
  mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

// Whether two settings agree in every field a program can change.
inline bool same_mode(const termios& a, const termios& b) noexcept {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace lexiweave
