// The seed scripts of fuzz/corpus, which the hardening tests also use as
// complete scripts.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "run/edition.h"

namespace lexiweave::testing {

// A seed: the first byte picks the edition as the fuzz target does (odd: k,
// even: p), the rest is the script.
struct Seed {
  std::string name;
  const Edition* edition;
  std::string script;
};

// Names the seed in test listings instead of dumping its bytes.
inline void PrintTo(const Seed& seed, std::ostream* out) { *out << seed.name; }

// Every seed in folder, by name.
std::vector<Seed> corpus_seeds(const std::filesystem::path& folder);

}  // namespace lexiweave::testing
