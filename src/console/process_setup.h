// What the program sets up in its own process before the dialog, and what
// it finds there, for the wiring above to choose the terminal and the
// printer's limit by.
#pragma once

#include <chrono>

namespace lexiweave {

// A page file opened while standard output is closed would get descriptor 1
// and receive the screen's bytes too: a closed standard descriptor is
// parked on /dev/null. The first thing the program does.
void keep_standard_descriptors_open();

// What a run starts from.
struct RunSurroundings {
  // Standard input is a terminal, for the line editor; otherwise the
  // answers are read a line at a time.
  bool keyboard_is_terminal = false;
  // How long lp may make no progress: LEXIWEAVE_LP_TIMEOUT, or the default.
  std::chrono::seconds lp_progress_limit{};
};

// Readies the process for a run: a printer command that dies, or a closed
// screen, does not kill it (SIGPIPE ignored); a file size limit (ulimit -f)
// makes a write fail with EFBIG, said as "Can't write", instead of killing
// the run halfway through a page (SIGXFSZ ignored); at a terminal, the
// locale's character type is taken, which tells the line editor how wide a
// character is on the screen.
RunSurroundings prepare_run();

}  // namespace lexiweave
