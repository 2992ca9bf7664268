// Paper of a given name for pictures drawn in tests, the fuzz target and the
// benchmarks, whatever paper the machine has.
#pragma once

#include <string>

#include "console/paper_size.h"

namespace lexiweave::testing {

// The paper libpaper knows by this name ("a4", "letter"), or libpaper's
// default paper when it knows no such name.
PaperSize paper_size_named(const std::string& name);

}  // namespace lexiweave::testing
