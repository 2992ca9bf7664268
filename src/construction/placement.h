// Laying the words of the placement list into the lattice: the first word
// centred, each further word crossing a laid letter where it can, else at a
// random free place, else the can't-fit dialog. Prints the construction
// trace as it goes.
#pragma once

#include <string_view>

#include "construction/letter_cells.h"
#include "run/run.h"

namespace lexiweave {

enum class Placement { placed, dropped, start_over };

struct CellPosition {
  int row = 0;
  int col = 0;
};

// One pass over all slots on an empty lattice. False when the user chose
// to start over; the caller then clears the lattice.
bool place_all_words(Run& run);
// Each step is given the pass's record of the letters laid so far, and
// brings it up to date as it lays a word. slot counts from 1.
void place_first_word(Run& run, LetterCells& cells);
Placement place_word(Run& run, int slot, LetterCells& cells);
bool overlap_search(Run& run, int slot, int anchor, int preference_row, LetterCells& cells);
bool random_placement(Run& run, int slot, LetterCells& cells);
// All cells lie inside the puzzle; each is empty or holds its letter.
bool word_fits(const RunState& state, std::string_view word, int start_row, int start_col,
               Direction d);
void drop_word(RunState& state, int slot);

// The start cell that centres a word of n letters laid in direction d.
CellPosition centred_start(const RunState& state, int n, Direction d);
// A random start moved back, a step at a time, until the last of the n
// letters lies inside the puzzle.
CellPosition pulled_back_start(const RunState& state, int n, Direction d, CellPosition start);

}  // namespace lexiweave
