/*
 * Steps a multiplicative generator whose whole state lives in the caller's RandomSource; a zero
 * state stays zero.
 */
#include "run/random_source.h"

#include <cassert>

namespace lexiweave {

void seed_random(RandomSource& random, std::int16_t seed) { random.state = seed; }

int next_random(RandomSource& random) {
  // The product needs 64 bits before the remainder brings it back into 32.
  random.state = static_cast<std::int32_t>((std::int64_t{16807} * random.state) % 2147483647);
  const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(random.state & 0xFFFF));
  // Widened to int first, -32768 can become 32768.
  return low < 0 ? -int{low} : int{low};
}

int random_upto(RandomSource& random, int n) {
  assert(n >= 1);
  return next_random(random) % n + 1;
}

}  // namespace lexiweave
