// The whole construction: placement passes, filler letters, the preview
// and the user's approval.
#pragma once

#include "run/run.h"

namespace lexiweave {

enum class Approval { go_on, reposition, abort };

// True once the user has accepted an arrangement; false when the user
// aborted at the preview, and the run is to end there.
bool construct_puzzle(Run& run);
void fill_empty_cells(Run& run);
void show_preview(Run& run);
Approval ask_approval(Run& run);

}  // namespace lexiweave
