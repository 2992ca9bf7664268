// A whole in-process run over a script that must end by itself: a dialog
// that keeps asking after the end of its input throws AskedForever instead
// of hanging the test. Also the seed scripts of fuzz/corpus, which the
// hardening tests use as their complete scripts.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bounded_input.h"
#include "console/line_terminal.h"
#include "support/memory_devices.h"
#include "support/string_streams.h"
#include "run/run_flow.h"
#include "run_invariants.h"

namespace lexiweave::testing {

struct AskedForever {};

struct BoundedRun {
  int status = -1;
  bool input_ended = false;
  std::string screen;
  MemoryDevices devices;
  std::unique_ptr<RunState> state = std::make_unique<RunState>();
  const Edition* edition = nullptr;

  // The first rule of run_breach that this run broke, or "".
  std::string breach() const {
    RunOutcome outcome;
    outcome.status = status;
    outcome.input_ended = input_ended;
    outcome.screen_tail = screen;
    outcome.state = state.get();
    outcome.edition = edition;
    outcome.devices = &devices;
    return run_breach(outcome);
  }
};

// Runs the script; the source may be replaced, to hand the bytes out in
// other portions.
inline BoundedRun run_bounded(const std::string& script, const Edition& edition,
                              bool trickle = false) {
  BoundedRun run;
  run.edition = &edition;
  const auto asked_forever = [] { throw AskedForever{}; };
  BudgetedSource whole(script, asked_forever);
  TrickleSource bytewise(script);
  ByteSource& source = trickle ? static_cast<ByteSource&>(bytewise) : whole;
  StringSink screen;
  LineTerminal lines(source, screen);
  BudgetedTerminal terminal(lines, asked_forever);
  Console console{terminal, run.devices, {}, Terminal::no_key};
  RandomSource random;
  run.status = run_program(*run.state, edition, console, random);
  run.input_ended = terminal.input_ended();
  run.screen = screen.bytes();
  return run;
}

// A seed of the fuzz corpus: the first byte picks the edition as the fuzz
// target does (odd: k, even: p), the rest is the script.
struct Seed {
  std::string name;
  const Edition* edition;
  std::string script;
};

// Names the seed in test listings instead of dumping its bytes.
inline void PrintTo(const Seed& seed, std::ostream* out) { *out << seed.name; }

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<Seed> corpus_seeds() {
  std::vector<Seed> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(LEXIWEAVE_CORPUS)) {
    const std::string bytes = read_bytes(entry.path());
    if (bytes.empty()) continue;
    const Edition& edition =
        (static_cast<unsigned char>(bytes[0]) & 1) != 0 ? edition_k() : edition_p();
    seeds.push_back({entry.path().filename().string(), &edition, bytes.substr(1)});
  }
  std::sort(seeds.begin(), seeds.end(),
            [](const Seed& a, const Seed& b) { return a.name < b.name; });
  return seeds;
}

}  // namespace lexiweave::testing
