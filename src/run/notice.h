// The notice for whoever gets a puzzle in hand, shown on the start screen
// and on both pages.
#pragma once

#include <string>

#include "run/edition.h"

namespace lexiweave {

// The four notice lines, each centred in 80 columns and ended by "\n", the
// last followed by an empty line.
std::string notice_block(const Edition& edition);

}  // namespace lexiweave
