/*
 * Lays the words of one construction pass and prints a trace of each try. place_all_words builds
 * the letter sets from the lattice, centres slot 1, then hands the later slots in turn to
 * place_word, which tries overlap_search, then random_placement, then asks the user. The lattice
 * and the LetterCells describe the same letters and change together in lay_word. The kind and
 * order of the random draws decide the arrangement, so an added, removed or reordered draw changes
 * every later choice.
 */
#include "construction/placement.h"

#include <bit>

namespace lexiweave {

namespace {

Direction draw_direction(Run& run, std::span<const Direction> choices) {
  // The draw counts from 1, so one is taken off to index the choices.
  return choices[random_upto(run.random, static_cast<int>(choices.size())) - 1];
}

bool inside(const RunState& s, int row, int col) {
  return row >= 0 && row < s.length && col >= 0 && col < s.width;
}

std::string_view word_of(const RunState& s, int slot) { return s.placement_list[slot - 1].text(); }

}  // namespace

CellPosition centred_start(const RunState& state, int n, Direction d) {
  const DirectionInfo& step = info(d);
  // The word spans n - 1 steps, and a negative step moves the start towards the far edge. For 8
  // letters going NE in 12 columns by 10 rows, the row is (10 + 7) / 2 = 8 and the column (12 - 7)
  // / 2 = 2.
  return {(state.length - step.row_step * (n - 1)) / 2, (state.width - step.col_step * (n - 1)) / 2};
}

// Columns and rows are corrected separately, by moving the start until the last letter is inside.
// With 10 columns and 8 rows, 5 letters going NE from row 1, column 9 would end at row -3, column
// 13, so the start becomes row 4, column 5. The word must be no longer than the side it runs
// along, or the start itself is pushed out.
CellPosition pulled_back_start(const RunState& state, int n, Direction d, CellPosition start) {
  const DirectionInfo& step = info(d);
  while (start.col + (n - 1) * step.col_step < 0) ++start.col;
  while (start.col + (n - 1) * step.col_step >= state.width) --start.col;
  while (start.row + (n - 1) * step.row_step < 0) ++start.row;
  while (start.row + (n - 1) * step.row_step >= state.length) --start.row;
  return start;
}

bool word_fits(const RunState& state, std::string_view word, int start_row, int start_col,
               Direction d) {
  const DirectionInfo& step = info(d);
  for (std::size_t k = 0; k < word.size(); ++k) {
    const int r = start_row + static_cast<int>(k) * step.row_step;
    const int c = start_col + static_cast<int>(k) * step.col_step;
    const std::uint8_t cell = letter_cell(state.lattice, r, c);
    // An equal letter counts as free, which is what allows crossings. Bounds are not tested here,
    // so callers settle them first.
    if (cell != 0 && cell != static_cast<std::uint8_t>(word[k])) return false;
  }
  return true;
}

namespace {

// Writes the word to the lattice and records its letters in the sets. Both must happen, or later
// searches would miss the letters of this word as crossing points.
void lay_word(RunState& s, LetterCells& cells, std::string_view word, int start_row, int start_col,
              Direction d) {
  write_word(s.lattice, word, start_row, start_col, d);
  const DirectionInfo& step = info(d);
  for (std::size_t k = 0; k < word.size(); ++k) {
    const int r = start_row + static_cast<int>(k) * step.row_step;
    const int c = start_col + static_cast<int>(k) * step.col_step;
    // A crossing cell is added a second time, which changes nothing because the bit is simply set
    // again.
    cells.add(r * s.width + c, word[k]);
  }
}

// Calls visit for each cell of the set from `from` up to `to` (not
// included), in ascending order, until visit returns true.
template <class Visit>
bool visit_cells(const LetterCells::Bits& bits, int from, int to, Visit visit) {
  for (int w = from / 64; w * 64 < to; ++w) {
    std::uint64_t word = bits[static_cast<std::size_t>(w)];
    // Drops the cells before from in the first word: with from = 70, w is 1 and the low 6 bits,
    // cells 64 to 69, are cleared.
    if (w == from / 64) word &= ~std::uint64_t{0} << (from % 64);
    // Drops the cells at and after to. The test also keeps the shift below 64, since shifting a
    // 64-bit value by 64 is undefined.
    if (to - w * 64 < 64) word &= (std::uint64_t{1} << (to - w * 64)) - 1;
    while (word != 0) {
      if (visit(w * 64 + std::countr_zero(word))) return true;
      // Clears the lowest set bit, so the next countr_zero gives the next higher cell.
      word &= word - 1;
    }
  }
  return false;
}

}  // namespace

void place_first_word(Run& run, LetterCells& cells) {
  RunState& s = run.state;
  // With no word at all the slot may still hold a word from before a
  // correction; it is outside the list.
  const std::string_view word = s.word_count >= 1 ? word_of(s, 1) : std::string_view();
  const Direction d = draw_direction(run, run.edition.first_word_directions);
  const int n = static_cast<int>(word.size());
  const CellPosition start = centred_start(s, n, d);
  // With no word the direction is still drawn and the trace line still printed; only the laying is
  // skipped.
  if (n > 0) lay_word(s, cells, word, start.row, start.col, d);
  console_print(run.console, "1 %s %s", word, info(d).label);
}

// For each direction in the preference row, tries every letter of the word as the anchor, starting
// with the one given. Each attempt draws a fresh row and column, even if the lattice holds no such
// letter. After n attempts anchor has come round to its first value, so the next direction starts
// with the same letter.
bool overlap_search(Run& run, int slot, int anchor, int preference_row, LetterCells& cells) {
  RunState& s = run.state;
  const std::string_view word = word_of(s, slot);
  const int n = static_cast<int>(word.size());
  const int puzzle_cells = s.width * s.length;
  const auto& row = run.edition.preference_table[preference_row];
  for (int entry = 0; entry < run.edition.preference_row_length; ++entry) {
    const Direction d = row[entry];
    const DirectionInfo& step = info(d);
    console_print(run.console, " %s", step.label);
    for (int attempt = 0; attempt < n; ++attempt) {
      const int r = random_upto(run.random, s.length) - 1;
      const int c = random_upto(run.random, s.width) - 1;
      const char letter = word[anchor];
      console_print(run.console, "%c", letter);
      // The scan of every cell from the drawn one on, in reading order and
      // round to it again, stops at the first cell of the anchor letter on
      // which the whole word lies inside the puzzle and fits.
      int start_row = 0;
      int start_col = 0;
      // Leaves the start of the last cell tried in start_row and start_col. As the visit stops at
      // the first success, lay_word gets the fitting start. In 12 columns, cell 29 is row 2,
      // column 5; anchor 2 going SE puts the start at row 0, column 3.
      auto fits_with_anchor_on = [&](int cell) {
        start_row = cell / s.width - anchor * step.row_step;
        start_col = cell % s.width - anchor * step.col_step;
        // The word is straight, so if both ends are inside, all of it is. This must come before
        // word_fits, which reads the lattice unchecked.
        return inside(s, start_row, start_col) &&
               inside(s, start_row + (n - 1) * step.row_step, start_col + (n - 1) * step.col_step) &&
               word_fits(s, word, start_row, start_col, d);
      };
      const LetterCells::Bits& candidates = cells.cells_of(letter);
      const int from = r * s.width + c;
      if (visit_cells(candidates, from, puzzle_cells, fits_with_anchor_on) ||
          visit_cells(candidates, 0, from, fits_with_anchor_on)) {
        lay_word(s, cells, word, start_row, start_col, d);
        return true;
      }
      anchor = (anchor + 1) % n;
    }
  }
  return false;
}

bool random_placement(Run& run, int slot, LetterCells& cells) {
  RunState& s = run.state;
  const std::string_view word = word_of(s, slot);
  const int n = static_cast<int>(word.size());
  // Bounds the tries, since a word may fit nowhere: 12 by 10 cells give 239.
  const int attempts = 2 * s.width * s.length - 1;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    const Direction d = draw_direction(run, run.edition.random_directions);
    const DirectionInfo& step = info(d);
    CellPosition start;
    start.col = random_upto(run.random, s.width) - 1;
    start.row = random_upto(run.random, s.length) - 1;
    start = pulled_back_start(s, n, d, start);
    if (word_fits(s, word, start.row, start.col, d)) {
      console_print(run.console, " %s", step.label);
      lay_word(s, cells, word, start.row, start.col, d);
      return true;
    }
  }
  return false;
}

void drop_word(RunState& state, int slot) {
  const std::string_view word = word_of(state, slot);
  for (int i = 0; i < state.word_count; ++i) {
    // The entry list is searched by text because the placement list may be in another order, and
    // the display list is cleared at the same index because its text may be enciphered. Only the
    // first match goes, so each drop of a repeated word clears one entry.
    if (state.entry_list[i].text() == word) {
      state.entry_list[i].clear();
      state.display_list[i].clear();
      break;
    }
  }
  // Cleared last, because word is a view of this slot's text. word_count stays as it is, so the
  // other slots keep their numbers.
  state.placement_list[slot - 1].clear();
}

Placement place_word(Run& run, int slot, LetterCells& cells) {
  RunState& s = run.state;
  const std::string_view word = word_of(s, slot);
  // A word dropped in an earlier pass leaves an empty slot: nothing to lay.
  if (word.empty()) return Placement::placed;
  console_print(run.console, "\n%d %s", slot, word);
  // The anchor is drawn before the preference row, and the tests replay the draws in this order.
  const int anchor = random_upto(run.random, static_cast<int>(word.size())) - 1;
  const int preference_row = random_upto(run.random, preference_rows) - 1;
  if (overlap_search(run, slot, anchor, preference_row, cells)) return Placement::placed;
  if (random_placement(run, slot, cells)) return Placement::placed;

  console_print(run.console, "\nCOULDN'T FIT %s IN THE PUZZLE. DO YOU WANT ME TO START OVER? ", word);
  const int key = read_key_echo(run.console);
  console_print(run.console, "\n");
  if (is_yes(key)) return Placement::start_over;
  drop_word(s, slot);
  return Placement::dropped;
}

bool place_all_words(Run& run) {
  LetterCells cells = LetterCells::of(run.state);
  place_first_word(run, cells);
  // A dropped word does not end the pass; only start_over does, leaving the words laid so far in
  // the lattice.
  for (int slot = 2; slot <= run.state.word_count; ++slot)
    if (place_word(run, slot, cells) == Placement::start_over) return false;
  return true;
}

}  // namespace lexiweave
