// The plans of the golden runs: one varied plan per run number.
#pragma once

#include "support/responder.h"

namespace lexiweave::testing {

// A varied plan for golden run number index: edition, seed, sizes, words,
// corrections, restarts and repositions all drawn from the index.
Plan varied_plan(int index);

}  // namespace lexiweave::testing
