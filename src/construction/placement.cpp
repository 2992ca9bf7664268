#include "construction/placement.h"

namespace lexiweave {

namespace {

Direction draw_direction(Run& run, std::span<const Direction> choices) {
  return choices[random_upto(run.random, static_cast<int>(choices.size())) - 1];
}

bool inside(const RunState& s, int row, int col) {
  return row >= 0 && row < s.length && col >= 0 && col < s.width;
}

std::string_view word_of(const RunState& s, int slot) { return s.placement_list[slot - 1].text(); }

}  // namespace

CellPosition centred_start(const RunState& state, int n, Direction d) {
  const DirectionInfo& step = info(d);
  return {(state.length - step.row_step * (n - 1)) / 2, (state.width - step.col_step * (n - 1)) / 2};
}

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
    if (cell != 0 && cell != static_cast<std::uint8_t>(word[k])) return false;
  }
  return true;
}

void place_first_word(Run& run) {
  RunState& s = run.state;
  // With no word at all the slot may still hold a word from before a
  // correction; it is outside the list.
  const std::string_view word = s.word_count >= 1 ? word_of(s, 1) : std::string_view();
  const Direction d = draw_direction(run, run.edition.first_word_directions);
  const int n = static_cast<int>(word.size());
  const CellPosition start = centred_start(s, n, d);
  if (n > 0) write_word(s.lattice, word, start.row, start.col, d);
  console_print(run.console, "1 %s %s", word, info(d).label);
}

bool overlap_search(Run& run, int slot, int anchor, int preference_row) {
  RunState& s = run.state;
  const std::string_view word = word_of(s, slot);
  const int n = static_cast<int>(word.size());
  const auto& row = run.edition.preference_table[preference_row];
  for (int entry = 0; entry < run.edition.preference_row_length; ++entry) {
    const Direction d = row[entry];
    const DirectionInfo& step = info(d);
    console_print(run.console, " %s", step.label);
    for (int attempt = 0; attempt < n; ++attempt) {
      int r = random_upto(run.random, s.length) - 1;
      int c = random_upto(run.random, s.width) - 1;
      const char letter = word[anchor];
      console_print(run.console, "%c", letter);
      for (int visited = 0; visited < s.width * s.length; ++visited) {
        if (letter_cell(s.lattice, r, c) == static_cast<std::uint8_t>(letter)) {
          const int start_row = r - anchor * step.row_step;
          const int start_col = c - anchor * step.col_step;
          if (inside(s, start_row, start_col) &&
              inside(s, start_row + (n - 1) * step.row_step, start_col + (n - 1) * step.col_step) &&
              word_fits(s, word, start_row, start_col, d)) {
            write_word(s.lattice, word, start_row, start_col, d);
            return true;
          }
        }
        if (++c == s.width) {
          c = 0;
          if (++r == s.length) r = 0;
        }
      }
      anchor = (anchor + 1) % n;
    }
  }
  return false;
}

bool random_placement(Run& run, int slot) {
  RunState& s = run.state;
  const std::string_view word = word_of(s, slot);
  const int n = static_cast<int>(word.size());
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
      write_word(s.lattice, word, start.row, start.col, d);
      return true;
    }
  }
  return false;
}

void drop_word(RunState& state, int slot) {
  const std::string_view word = word_of(state, slot);
  for (int i = 0; i < state.word_count; ++i) {
    if (state.entry_list[i].text() == word) {
      state.entry_list[i].clear();
      state.display_list[i].clear();
      break;
    }
  }
  state.placement_list[slot - 1].clear();
}

Placement place_word(Run& run, int slot) {
  RunState& s = run.state;
  const std::string_view word = word_of(s, slot);
  // A word dropped in an earlier pass leaves an empty slot: nothing to lay.
  if (word.empty()) return Placement::placed;
  console_print(run.console, "\n%d %s", slot, word);
  const int anchor = random_upto(run.random, static_cast<int>(word.size())) - 1;
  const int preference_row = random_upto(run.random, preference_rows) - 1;
  if (overlap_search(run, slot, anchor, preference_row)) return Placement::placed;
  if (random_placement(run, slot)) return Placement::placed;

  console_print(run.console, "\nCOULDN'T FIT %s IN THE PUZZLE. DO YOU WANT ME TO START OVER? ", word);
  const int key = read_key_echo(run.console);
  console_print(run.console, "\n");
  if (is_yes(key)) return Placement::start_over;
  drop_word(s, slot);
  return Placement::dropped;
}

bool place_all_words(Run& run) {
  place_first_word(run);
  for (int slot = 2; slot <= run.state.word_count; ++slot)
    if (place_word(run, slot) == Placement::start_over) return false;
  return true;
}

}  // namespace lexiweave
