// One step of the dialog at a time, over a script of answers, with page
// files and the printer in memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "console/line_terminal.h"
#include "run/random_source.h"
#include "run/run.h"
#include "support/in_process_run.h"
#include "support/memory_devices.h"
#include "support/string_streams.h"

namespace lexiweave::testing {

// A Run over the state and a script, for testing single steps of the dialog.
struct StepFixture {
  explicit StepFixture(const std::string& script, const Edition& ed = edition_k())
      : input(script), terminal(input, screen), console{terminal, devices, {}, Terminal::no_key},
        run{state, ed, console, random} {}

  std::string text() const { return plain(screen.bytes()); }

  RunState state;
  StringSource input;
  StringSink screen;
  LineTerminal terminal;
  MemoryDevices devices;
  Console console;
  RandomSource random;
  Run run;
};

// The words of a run as if typed: each the same in the placement, entry and
// display lists.
inline void set_words(RunState& s, std::initializer_list<const char*> words) {
  s.word_count = 0;
  for (const char* w : words) {
    s.placement_list[s.word_count].assign(w);
    s.entry_list[s.word_count].assign(w);
    s.display_list[s.word_count].assign(w);
    ++s.word_count;
  }
}

// A step fixture for a construction pass: a width x length grid on an
// 80-column page, the random source seeded with 1234.
struct PassFixture : StepFixture {
  PassFixture(const std::string& script, int width, int length, const Edition& ed = edition_k())
      : StepFixture(script, ed) {
    state.width = static_cast<std::int16_t>(width);
    state.length = static_cast<std::int16_t>(length);
    state.page_columns = 80;
    seed_random(random, 1234);
  }
};

}  // namespace lexiweave::testing
