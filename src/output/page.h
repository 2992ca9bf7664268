// The byte layout of the puzzle page and the solution page.
#pragma once

#include <string>

#include "console/console.h"
#include "run/edition.h"
#include "run/run_state.h"

namespace lexiweave {

enum class PageKind { puzzle = 1, solution = 2 };

// One whole page, title line to form feed, with CR LF line ends.
std::string compose_page(const RunState& state, const Edition& edition, PageKind kind);
void write_page(OutputStream& stream, const RunState& state, const Edition& edition, PageKind kind);

}  // namespace lexiweave
