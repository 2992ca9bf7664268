#include "support/corpus_seeds.h"

#include <algorithm>

#include "support/files.h"

namespace lexiweave::testing {

std::vector<Seed> corpus_seeds(const std::filesystem::path& folder) {
  std::vector<Seed> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string bytes = read_file(entry.path());
    // Empty, or a page for the fuzz target's picture drawing, not a dialog.
    if (bytes.empty() || static_cast<unsigned char>(bytes[0]) >= 128) continue;
    const Edition& edition =
        (static_cast<unsigned char>(bytes[0]) & 1) != 0 ? edition_k() : edition_p();
    seeds.push_back({entry.path().filename().string(), &edition, bytes.substr(1)});
  }
  std::sort(seeds.begin(), seeds.end(),
            [](const Seed& a, const Seed& b) { return a.name < b.name; });
  return seeds;
}

}  // namespace lexiweave::testing
