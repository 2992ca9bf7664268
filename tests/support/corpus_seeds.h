// The seeds of fuzz/corpus, which the hardening tests also use as complete
// scripts, and the layout of an input of the dialog fuzz target that they
// share (README, "Fuzzing"):
//
//   byte 0     the program: odd lexiweave-k, even lexiweave-p ('k', 'p');
//   bytes 1-2  the polls before the start-up key, high byte first: 0 has
//              the key waiting at once (seed 1234, as with an answers
//              file), n gives seed 1235 + (n - 1) mod 28767;
//   byte 3     the device faults, bit n failing the (n + 1)th: bits 0 and
//              1 the file creations, bits 2 and 3 the writes of the files
//              created, bits 4 to 7 the printer jobs;
//   the rest   the answers, as an answers file.
//
// An input shorter than the four bytes has zeros for those missing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "run/edition.h"
#include "support/in_process_run.h"

namespace lexiweave::testing {

inline constexpr std::size_t dialog_header_size = 4;

struct Seed {
  std::string name;
  const Edition* edition;
  std::string script;
  std::int64_t polls = 0;
  DeviceFaults faults;
};

// One input in the layout above; the name is left empty.
Seed decode_dialog_input(std::string_view bytes);

// Names the seed in test listings instead of dumping its bytes.
inline void PrintTo(const Seed& seed, std::ostream* out) { *out << seed.name; }

// Every seed in folder, by name.
std::vector<Seed> corpus_seeds(const std::filesystem::path& folder);

}  // namespace lexiweave::testing
