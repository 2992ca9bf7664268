// Where each letter lies in the puzzle, as bit sets, for the overlap search.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "run/run_state.h"

namespace lexiweave {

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

}  // namespace lexiweave
