/*
 * Builds the per-letter cell sets from whatever capitals the lattice already holds, so a pass can
 * start from its present state.
 */
#include "construction/letter_cells.h"

namespace lexiweave {

LetterCells LetterCells::of(const RunState& state) {
  LetterCells cells;
  for (int r = 0; r < state.length; ++r)
    for (int c = 0; c < state.width; ++c) {
      const std::uint8_t letter = letter_cell(state.lattice, r, c);
      // Empty cells and lower-case filler fail this test, which also keeps the index into the 26
      // sets in range.
      if (letter >= 'A' && letter <= 'Z') cells.add(r * state.width + c, static_cast<char>(letter));
    }
  return cells;
}

}  // namespace lexiweave
