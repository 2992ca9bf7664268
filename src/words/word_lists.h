// The numbered list shown for corrections, the longest-first order of the
// placement list, and the leading-X fix-up of the printed lists.
#pragma once

#include "run/run.h"

namespace lexiweave {

void show_word_list(Run& run);
void sort_placement_list(RunState& state);
// A word that begins with X is printed without it; the grid keeps it.
void strip_leading_x(RunState& state);

}  // namespace lexiweave
