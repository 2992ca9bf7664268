#include "console/program.h"

#include <signal.h>
#include <unistd.h>

#include "console/line_terminal.h"
#include "console/posix_devices.h"
#include "run/run_flow.h"

namespace lexiweave {

int program_main(const Edition& edition) {
  // A printer command that dies, or a closed screen, must not kill the run.
  ::signal(SIGPIPE, SIG_IGN);
  FdSource input(STDIN_FILENO);
  FdSink screen(STDOUT_FILENO);
  LineTerminal terminal(input, screen);
  PosixDevices devices(&terminal);
  Console console{terminal, devices, {}, Terminal::no_key};
  RunState state;
  RandomSource random;
  return run_program(state, edition, console, random);
}

}  // namespace lexiweave
