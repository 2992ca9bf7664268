// Where each page goes: once into a file the user names, and any number of
// copies to the printer.
#pragma once

#include "output/page.h"
#include "run/run.h"

namespace lexiweave {

// Returns the number of copies printed.
int output_page(Run& run, PageKind kind);

}  // namespace lexiweave
