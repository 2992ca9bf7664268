// The constants by which the two programs differ: their version text and
// the directions in which they lay words, which one notice line tells.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "construction/lattice.h"

namespace lexiweave {

inline constexpr int preference_rows = 22;

struct Edition {
  std::string_view program_name;  // as the user calls it, for messages
  std::string_view version_text;
  // The notice line that tells the solver which ways the words run.
  std::string_view directions_notice;
  std::span<const Direction> first_word_directions;
  std::span<const Direction> random_directions;
  int preference_row_length;
  // Row p lists the directions that the overlap search tries, in order; only
  // the first preference_row_length entries of a row are used.
  std::array<std::array<Direction, 4>, preference_rows> preference_table;
};

// Words down, down-right, right and up-right.
const Edition& edition_k();
// Words down and right only.
const Edition& edition_p();

}  // namespace lexiweave
