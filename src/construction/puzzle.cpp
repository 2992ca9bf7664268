/*
 * Repeats placement passes until the user accepts an arrangement or aborts. Each finished pass is
 * filled with random lower-case letters, and that case is what lets the preview tell filler from
 * words. Words dropped in one pass stay dropped in the next, as only the lattice is cleared.
 */
#include "construction/puzzle.h"

#include <string>

#include "construction/placement.h"

namespace lexiweave {

// Draws run from 1 to 26, so 'a' - 1 plus the draw gives 'a' to 'z'. This must follow placement,
// since filler would block words.
void fill_empty_cells(Run& run) {
  RunState& s = run.state;
  for (int r = 0; r < s.length; ++r)
    for (int c = 0; c < s.width; ++c)
      if (letter_cell(s.lattice, r, c) == 0)
        letter_cell(s.lattice, r, c) = static_cast<std::uint8_t>('a' - 1 + random_upto(run.random, 26));
}

void show_preview(Run& run) {
  const RunState& s = run.state;
  console_print(run.console, "\n");
  std::string row;
  for (int r = 0; r < s.length; ++r) {
    // Each cell takes two columns: 12 cells on an 80-column page leave a margin of 28.
    row.assign(static_cast<std::size_t>((s.page_columns - 2 * s.width) / 2), ' ');
    for (int c = 0; c < s.width; ++c) {
      const std::uint8_t cell = letter_cell(s.lattice, r, c);
      if (cell != 0) row += cell > 'Z' ? '.' : static_cast<char>(cell);  // filler hides
      row += ' ';
    }
    console_print(run.console, "%s\n", row);
  }
}

Approval ask_approval(Run& run) {
  console_print(run.console, "\nENTER: Y - TO CONTINUE; R - TO REPOSITION; A - TO ABORT - ");
  const int key = read_key_echo(run.console);
  console_print(run.console, "\n");
  if (key == 'A' || key == 'a') return Approval::abort;
  if (key == 'R' || key == 'r') return Approval::reposition;
  // Any other key, not just Y, accepts the puzzle.
  return Approval::go_on;
}

bool construct_puzzle(Run& run) {
  for (;;) {
    if (!place_all_words(run)) {
      // The next pass needs an empty lattice, or the words laid before would stand in its way.
      clear_lattice(run.state.lattice);
      continue;
    }
    fill_empty_cells(run);
    show_preview(run);
    const Approval approval = ask_approval(run);
    if (approval == Approval::go_on) return true;
    if (approval == Approval::abort) return false;
    clear_lattice(run.state.lattice);
  }
}

}  // namespace lexiweave
