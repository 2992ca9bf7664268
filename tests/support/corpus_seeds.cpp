/*
 * Turns raw fuzz inputs into dialog seeds: corpus_seeds reads a folder's files, passes over those
 * that hold no dialog, has decode_dialog_input split the others into header and script, then names
 * and sorts them.
 */
#include "support/corpus_seeds.h"

#include <algorithm>

#include "support/files.h"

namespace lexiweave::testing {

Seed decode_dialog_input(std::string_view bytes) {
  const auto byte = [bytes](std::size_t at) {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u;
  };
  Seed seed;
  seed.edition = (byte(0) & 1) != 0 ? &edition_k() : &edition_p();
  seed.polls = static_cast<std::int64_t>(byte(1) << 8 | byte(2));
  // For example 0x94 gives creations 0, writes 1 and jobs 9, so the first write and the first and
  // fourth jobs fail.
  const unsigned faults = byte(3);
  seed.faults.failing_creations = faults & 0x3u;
  seed.faults.failing_writes = (faults >> 2) & 0x3u;
  seed.faults.failing_jobs = (faults >> 4) & 0xFu;
  // substr throws when its start lies past the end, so a short input must skip it and keep an
  // empty script.
  if (bytes.size() > dialog_header_size) seed.script = bytes.substr(dialog_header_size);
  return seed;
}

std::vector<Seed> corpus_seeds(const std::filesystem::path& folder) {
  std::vector<Seed> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string bytes = read_file(entry.path());
    // Empty, or a page for the fuzz target's picture drawing, not a dialog.
    if (bytes.empty() || static_cast<unsigned char>(bytes[0]) >= 128) continue;
    Seed seed = decode_dialog_input(bytes);
    seed.name = entry.path().filename().string();
    seeds.push_back(std::move(seed));
  }
  // Directory iteration has no specified order; sorting keeps the list the same from run to run.
  std::sort(seeds.begin(), seeds.end(),
            [](const Seed& a, const Seed& b) { return a.name < b.name; });
  return seeds;
}

}  // namespace lexiweave::testing
