/*
 * Advances a 64-bit state by a constant and scrambles a copy into each draw.
 */
#include "support/split_mix.h"

namespace lexiweave::testing {

std::uint64_t SplitMix::next() {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// hi must be at least lo; hi = lo - 1 would divide by zero.
int SplitMix::between(int lo, int hi) {
  return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
}

}  // namespace lexiweave::testing
