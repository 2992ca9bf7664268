// The run's one random generator: the minimal standard generator of Park
// and Miller, seeded once from the start-up key wait.
#pragma once

#include <cstdint>

namespace lexiweave {

struct RandomSource {
  std::int32_t state = 0;
};

void seed_random(RandomSource& random, std::int16_t seed);
// 0 to 32768: the magnitude of the state's low 16 bits read as signed.
int next_random(RandomSource& random);
// 1 to n, for n >= 1.
int random_upto(RandomSource& random, int n);

}  // namespace lexiweave
