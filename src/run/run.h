// What every step of the dialog works with: the run's record, the edition
// being built, the console and the random source.
#pragma once

#include "console/console.h"
#include "run/edition.h"
#include "run/random_source.h"
#include "run/run_state.h"

namespace lexiweave {

struct Run {
  RunState& state;
  const Edition& edition;
  Console& console;
  RandomSource& random;
};

inline bool is_yes(int key) { return key == 'Y' || key == 'y'; }

// Called where a refused answer would be asked again: once the input has
// ended for good, the same refusal would come back forever.
void end_if_input_ended(Run& run);

}  // namespace lexiweave
