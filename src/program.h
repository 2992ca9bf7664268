// What main does for either program: the real terminal, files and printer
// wired to the dialog, the one place that knows every layer.
#pragma once

#include "run/edition.h"

namespace lexiweave {

int program_main(const Edition& edition);

}  // namespace lexiweave
