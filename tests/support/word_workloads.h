// Generated words with English letter frequencies, and the named workloads
// of the benchmarks built from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/responder.h"

namespace lexiweave::testing {

// count distinct words of min_letters to max_letters letters, no word
// inside another, letters drawn with English letter frequencies.
std::vector<std::string> distinct_words(std::uint64_t seed, int count, int min_letters,
                                        int max_letters);

// The puzzle settings of a named workload: W1 (12 x 10, 8 words of 3-8
// letters), W2 (40 x 41, 100 words of 3-12), W3 (40 x 41, 60 words of
// 20-40). Words dropped at the can't-fit question, the preview accepted,
// both pages into files, no printed copy.
Plan workload_plan(char workload, bool edition_p);

}  // namespace lexiweave::testing
