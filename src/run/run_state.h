// Everything one run knows, in one record with fixed capacities.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "construction/lattice.h"

namespace lexiweave {

inline constexpr int word_slots = 100;
inline constexpr int word_capacity = 41;
inline constexpr int heading_capacity = 80;
inline constexpr int max_length = 41;  // letter rows the lattice has room for

// A terminated text of at most `capacity` characters.
template <std::size_t capacity>
struct FixedText {
  std::array<char, capacity + 1> chars{};

  std::string_view text() const { return std::string_view(chars.data()); }
  std::size_t size() const { return text().size(); }
  bool empty() const { return chars[0] == 0; }
  char operator[](std::size_t i) const { return chars[i]; }
  // Keeps what fits.
  void assign(std::string_view value) {
    const std::size_t n = value.size() < capacity ? value.size() : capacity;
    std::memcpy(chars.data(), value.data(), n);
    chars[n] = 0;
  }
  void clear() { chars[0] = 0; }
};

using Word = FixedText<word_capacity>;
// Slot i holds the word the user sees as number i + 1.
using WordTable = std::array<Word, word_slots>;
// Entry c (1 to 26) is the index of the letter that replaces letter 'A' - 1 + c.
using SubstitutionKey = std::array<std::int16_t, 27>;

struct RunState {
  std::int16_t page_columns = 0;
  std::int16_t width = 0;
  std::int16_t max_word_length = 0;
  std::int16_t length = 0;
  std::int16_t word_count = 0;
  std::int16_t copies = 0;
  LetterLattice lattice{};
  WordTable placement_list{};  // entry order, then longest first
  WordTable entry_list{};      // entry order, plain
  SubstitutionKey substitution_key{};
  WordTable display_list{};    // entry order, as printed under the puzzle
  FixedText<heading_capacity> heading{};
};

}  // namespace lexiweave
