#include "console/program.h"

#include <signal.h>
#include <unistd.h>

#include "console/line_terminal.h"
#include "console/posix_devices.h"
#include "console/raw_terminal.h"
#include "run/run_flow.h"

namespace lexiweave {

namespace {

int run_with(Terminal& terminal, const Edition& edition) {
  PosixDevices devices(&terminal);
  Console console{terminal, devices, {}, Terminal::no_key};
  RunState state;
  RandomSource random;
  return run_program(state, edition, console, random);
}

}  // namespace

int program_main(const Edition& edition) {
  // A printer command that dies, or a closed screen, must not kill the run.
  (void)::signal(SIGPIPE, SIG_IGN);  // cannot fail for a valid signal number
  if (::isatty(STDIN_FILENO)) {
    RawTerminal terminal(STDIN_FILENO, STDOUT_FILENO);
    return run_with(terminal, edition);
  }
  FdSource input(STDIN_FILENO);
  FdSink screen(STDOUT_FILENO);
  LineTerminal terminal(input, screen);
  return run_with(terminal, edition);
}

}  // namespace lexiweave
