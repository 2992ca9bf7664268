// The start screen, and the seeding of the random source from the time the
// user takes to press a key.
#pragma once

#include <cstdint>

#include "run/run.h"

namespace lexiweave {

void start_up(Run& run);
void show_start_screen(Run& run);
std::int16_t wait_for_key_seed(Run& run);

// The counter of the key wait after `polls` polls that found no key: it runs
// 1235, 1236, ..., 30001 and then again from 1235.
std::int16_t seed_after_polls(std::int64_t polls);

}  // namespace lexiweave
