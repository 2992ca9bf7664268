#include "construction/lattice.h"

namespace lexiweave {

void clear_lattice(LetterLattice& lattice) {
  for (auto& row : lattice) row.fill(0);
}

void write_word(LetterLattice& lattice, std::string_view word, int start_row, int start_col,
                Direction d) {
  const DirectionInfo& step = info(d);
  const int n = static_cast<int>(word.size());
  for (int k = 0; k < n; ++k) {
    const int r = start_row + k * step.row_step;
    const int c = start_col + k * step.col_step;
    letter_cell(lattice, r, c) = static_cast<std::uint8_t>(word[k]);
    if (k < n - 1) {
      std::uint8_t& connector = lattice[2 * r + step.row_step][2 * c + step.col_step];
      // A word lying along an earlier one of the same stroke (CAT inside
      // CATS) must not add its glyph again: the doubled byte would print as
      // a stray letter between the solution's letters.
      const bool stroke_there =
          connector == step.glyph ||
          (connector == crossed_diagonals && (step.glyph == 92 || step.glyph == 47));
      if (!stroke_there) connector = static_cast<std::uint8_t>(connector + step.glyph);
    }
  }
}

}  // namespace lexiweave
