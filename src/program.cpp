#include "program.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "console/line_terminal.h"
#include "console/posix_devices.h"
#include "console/raw_terminal.h"
#include "run/run_flow.h"

namespace lexiweave {

namespace {

// A page file opened while standard output is closed would get descriptor 1
// and receive the screen's bytes too; park the standard descriptors on
// /dev/null instead.
void keep_standard_descriptors_open() {
  // In ascending order the lowest free descriptor, which open takes, is fd.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
      (void)::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
}

int run_with(Terminal& terminal, const Edition& edition) {
  PosixDevices devices(edition.program_name, &terminal);
  Console console{terminal, devices, {}, Terminal::no_key};
  RunState state;
  RandomSource random;
  return run_program(state, edition, console, random);
}

}  // namespace

int program_main(const Edition& edition) {
  keep_standard_descriptors_open();
  // A printer command that dies, or a closed screen, must not kill the run.
  (void)::signal(SIGPIPE, SIG_IGN);  // cannot fail for a valid signal number
  // A file size limit (ulimit -f) makes a write fail with EFBIG, said as
  // "Can't write", instead of killing the run halfway through a page.
  (void)::signal(SIGXFSZ, SIG_IGN);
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
