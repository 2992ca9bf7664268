// One step of the dialog at a time, over a script of answers, with page
// files and the printer in memory.
#pragma once

#include <string>

#include "console/line_terminal.h"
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

}  // namespace lexiweave::testing
