// One whole run: start-up, the setup questions, word entry and corrections,
// the cipher question, construction and the two pages.
#pragma once

#include "run/run.h"

namespace lexiweave {

// Returns the exit status: 0 for a completed run and for the abort at the
// approval, 1 when the input ended before a puzzle was made.
int run_program(RunState& state, const Edition& edition, Console& console, RandomSource& random);

void ask_puzzle_settings(Run& run);
void offer_word_changes(Run& run);

}  // namespace lexiweave
