// Asking for words one numbered slot at a time: purge to capitals, test the
// length and for duplicates, store in the placement and entry lists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run/run.h"

namespace lexiweave {

// Asks for slots first to end - 1 (0 <= first < end <= 100). A hyphen line
// goes back one word; a period line ends the list there.
void enter_words(Run& run, std::int16_t first, std::int16_t end);

// The letters of a typed line in capitals; everything else dropped.
std::string purge_word(std::string_view line);

}  // namespace lexiweave
