/*
 * Builds the notice as one string, padding each line on its left only.
 */
#include "run/notice.h"

#include <array>
#include <string_view>

namespace lexiweave {

std::string notice_block(const Edition& edition) {
  const std::array<std::string_view, 4> lines = {
      "WORD-SEARCH PUZZLES WOVEN FOR PRINTING",
      "FIND EVERY WORD OF THE LIST IN THE GRID",
      edition.directions_notice,
      "YOU MAY COPY AND SHARE THE PUZZLES YOU MAKE",
  };
  std::string block;
  for (std::string_view line : lines) {
    // The division rounds down: "WORDS RUN DOWN AND ACROSS" has 25 characters and gets (80 - 25) /
    // 2 = 27 spaces.
    block.append((80 - line.size()) / 2, ' ');
    block.append(line);
    block += '\n';
  }
  block += '\n';
  return block;
}

}  // namespace lexiweave
