/*
 * Leaves the dialog by throwing ProgramEnd, which run_program turns into exit status 1.
 */
#include "run/run.h"

namespace lexiweave {

void end_if_input_ended(Run& run) {
  if (!input_ended(run.console)) return;
  console_print(run.console, "\nTHE INPUT HAS ENDED; NO PUZZLE WAS MADE.\n");
  throw ProgramEnd{1};
}

}  // namespace lexiweave
