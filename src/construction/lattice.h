// The letter lattice: puzzle letters at even rows and columns, and between
// them the connector cells that trace each placed word. The eight
// directions with their steps, trace labels and glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lexiweave {

inline constexpr int lattice_size = 81;
using LetterLattice = std::array<std::array<std::uint8_t, lattice_size>, lattice_size>;

enum class Direction : std::uint8_t { S, SE, E, NE, N, NW, W, SW };

struct DirectionInfo {
  int col_step;
  int row_step;
  std::string_view label;  // three characters, for the construction trace
  std::uint8_t glyph;      // added into the connector cells a word crosses
};

inline constexpr std::array<DirectionInfo, 8> direction_table = {{
    {0, +1, "S  ", '|'},
    {+1, +1, "SE ", '\\'},
    {+1, 0, "E  ", '-'},
    {+1, -1, "NE ", '/'},
    {0, -1, "N  ", '|'},
    {-1, -1, "NW ", '\\'},
    {-1, 0, "W  ", '-'},
    {-1, +1, "SW ", '/'},
}};

inline const DirectionInfo& info(Direction d) { return direction_table[static_cast<int>(d)]; }

// The value of a connector cell where a down-right and an up-right stroke
// cross; the solution page overstrikes it.
inline constexpr std::uint8_t crossed_diagonals = '\\' + '/';

inline std::uint8_t& letter_cell(LetterLattice& lattice, int row, int col) {
  return lattice[2 * row][2 * col];
}
inline std::uint8_t letter_cell(const LetterLattice& lattice, int row, int col) {
  return lattice[2 * row][2 * col];
}

void clear_lattice(LetterLattice& lattice);

// Writes the word from its first letter's puzzle cell in direction d and adds
// the direction's glyph between consecutive letters, unless that stroke is
// already there; a connector cell holds 0, one glyph, or crossed_diagonals.
// The caller has checked that the word fits.
void write_word(LetterLattice& lattice, std::string_view word, int start_row, int start_col,
                Direction d);

}  // namespace lexiweave
