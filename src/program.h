// What main does for either program: the real terminal, files and printer
// wired to the dialog, the one place that knows every layer.
#pragma once

#include "run/edition.h"

namespace lexiweave {

// argc and argv as main has them: no argument runs the dialog; --help and
// --version alone answer and end.
int program_main(const Edition& edition, int argc, char** argv);

}  // namespace lexiweave
