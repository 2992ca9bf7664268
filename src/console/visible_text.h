// How bytes that came from the input are shown on the screen. An answers
// file may hold escape sequences, a title-setting OSC, BEL; echoed raw they
// would drive the user's terminal. Shown this way they are only text.
#pragma once

#include <string>
#include <string_view>

namespace lexiweave {

// The bytes as they are to appear: a control byte c below 32 other than
// tab as "^" and the character c + 64 ("^[" for ESC), DEL as "^?", and the
// UTF-8 form of a C1 control (C2 80 to C2 9F) as "M-" and the caret form
// of its code less 128 ("M-^[" for C2 9B). Every other byte passes, so
// UTF-8 text shows as typed.
std::string visible_text(std::string_view typed);

}  // namespace lexiweave
