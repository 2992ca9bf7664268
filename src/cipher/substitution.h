// The cipher question, the random letter substitution and the display list
// printed under the puzzle.
#pragma once

#include <array>

#include "run/run.h"

namespace lexiweave {

// Asks whether to encipher and fills the display list from the placement
// list, which is still in entry order.
void prepare_display_list(Run& run);

// A key in which no letter from B to Z stands for itself, drawn in passes
// from draw26(), which gives 1 to 26. A pass in which no letter from A to Y
// received 26 is thrown away; Z takes the value left over.
template <class Draw26>
SubstitutionKey draw_substitution_key(Draw26&& draw26) {
  SubstitutionKey key{};
  std::array<bool, 27> used{};
  do {
    used.fill(false);
    key[1] = static_cast<std::int16_t>(draw26());
    used[key[1]] = true;
    for (int letter = 2; letter <= 25; ++letter) {
      int value;
      do value = draw26();
      while (value == letter || used[value]);
      key[letter] = static_cast<std::int16_t>(value);
      used[value] = true;
    }
  } while (!used[26]);
  for (int value = 1; value <= 25; ++value)
    if (!used[value]) key[26] = static_cast<std::int16_t>(value);
  return key;
}

void encipher(const SubstitutionKey& key, Word& word);

}  // namespace lexiweave
