// Runs the whole dialog in-process against a script of answers, with page
// files and the printer in memory.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/line_terminal.h"
#include "support/memory_devices.h"
#include "support/string_streams.h"
#include "run/run_flow.h"

namespace lexiweave::testing {

// Each element of the script is one answer line; "\n" is added after each.
inline std::string lines(std::initializer_list<std::string_view> answers) {
  std::string script;
  for (std::string_view a : answers) {
    script += a;
    script += '\n';
  }
  return script;
}

// The screen as the user reads it: CR LF shown as "\n".
inline std::string plain(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out += bytes[i];
  }
  return out;
}

struct ScriptedRun {
  int status = -1;
  std::string screen;  // raw bytes, CR LF line ends
  MemoryDevices devices;
  RunState state;

  std::string text() const { return plain(screen); }
};

inline ScriptedRun run_script(const std::string& script, const Edition& edition = edition_k(),
                              const std::function<void(MemoryDevices&)>& prepare = {}) {
  ScriptedRun result;
  if (prepare) prepare(result.devices);
  StringSource input(script);
  StringSink screen;
  LineTerminal terminal(input, screen);
  Console console{terminal, result.devices, {}, Terminal::no_key};
  RandomSource random;
  result.status = run_program(result.state, edition, console, random);
  result.screen = screen.bytes();
  return result;
}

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
