// What main does: sets up the real console, files and printer, and runs.
#pragma once

#include "run/edition.h"

namespace lexiweave {

int program_main(const Edition& edition);

}  // namespace lexiweave
