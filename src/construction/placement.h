// Laying the words of the placement list into the lattice: the first word
// centred, each further word crossing a laid letter where it can, else at a
// random free place, else the can't-fit dialog. Prints the construction
// trace as it goes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "run/run.h"

namespace lexiweave {

enum class Placement { placed, dropped, start_over };

struct CellPosition {
  int row = 0;
  int col = 0;
};

// The puzzle cells that hold each word letter, one bit set per letter with
// bit row * width + column, so in reading order. The overlap search visits
// only the cells that hold its anchor letter, in the order in which a scan
// of every cell meets them, and so finds the same place with the same
// draws. A pass keeps one up to date as it lays words.
struct LetterCells {
  static constexpr int bit_words = (max_length * max_length + 63) / 64;
  using Bits = std::array<std::uint64_t, bit_words>;

  std::array<Bits, 26> letters{};

  // The upper-case letters in the puzzle cells of the lattice.
  static LetterCells of(const RunState& state);
  const Bits& cells_of(char letter) const { return letters[static_cast<std::size_t>(letter - 'A')]; }
  void add(int cell, char letter) {
    letters[static_cast<std::size_t>(letter - 'A')][static_cast<std::size_t>(cell / 64)] |=
        std::uint64_t{1} << (cell % 64);
  }
};

// One pass over all slots on an empty lattice. False when the user chose
// to start over; the caller then clears the lattice.
bool place_all_words(Run& run);
void place_first_word(Run& run);
// slot counts from 1.
Placement place_word(Run& run, int slot);
bool overlap_search(Run& run, int slot, int anchor, int preference_row);
bool random_placement(Run& run, int slot);
// The same, with the pass's record of the letters laid so far, which they
// bring up to date as they lay a word.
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
