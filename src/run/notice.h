// The maker's notice, shown on the start screen and on both pages.
#pragma once

#include <string>

namespace lexiweave {

// The four notice lines, each centred in 80 columns and ended by "\n", the
// last followed by an empty line.
std::string notice_block();

}  // namespace lexiweave
