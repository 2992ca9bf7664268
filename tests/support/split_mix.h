// A small generator of our own, so that generated scripts and words are the
// same with every standard library.
#pragma once

#include <cstdint>

namespace lexiweave::testing {

struct SplitMix {
  std::uint64_t state;
  std::uint64_t next();
  // lo to hi, both included.
  int between(int lo, int hi);
  bool chance(int percent) { return between(1, 100) <= percent; }
};

}  // namespace lexiweave::testing
