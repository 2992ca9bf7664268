#include "program.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "console/line_terminal.h"
#include "console/page_font.h"
#include "console/posix_devices.h"
#include "console/raw_terminal.h"
#include "console/signals.h"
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

int run_with(Terminal& terminal, const Edition& edition, const SignalWatch& signals) {
  PrinterWatch printer{&signals, lp_progress_limit_from(std::getenv("LEXIWEAVE_LP_TIMEOUT"))};
  PosixDevices devices(edition.program_name, &terminal, nullptr, printer);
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
  SignalWatch signals;
  int status = 0;
  try {
    if (::isatty(STDIN_FILENO)) {
      RawTerminal terminal(STDIN_FILENO, STDOUT_FILENO, &signals);
      status = run_with(terminal, edition, signals);
    } else {
      FdSource input(STDIN_FILENO, &signals);
      FdSink screen(STDOUT_FILENO, &signals);
      LineTerminal terminal(input, screen);
      status = run_with(terminal, edition, signals);
    }
  } catch (...) {
    // An exception that nothing handles would end the program without
    // unwinding; caught here, it has unwound the run (the terminal has its
    // settings back, a printer job being fed is cancelled) and only then
    // ends the program as it would have.
    throw;
  }
  // The devices, and with them the page font, are gone by now.
  release_font_libraries();
  return status;
}

}  // namespace lexiweave
