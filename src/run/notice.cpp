#include "run/notice.h"

#include <array>
#include <string_view>

namespace lexiweave {

std::string notice_block() {
  static constexpr std::array<std::string_view, 4> lines = {
      "COPYRIGHT (C) 2026 THE LEXIWEAVE DEVELOPERS",
      "WORD-SEARCH PUZZLES WOVEN FOR PRINTING",
      "YOU MAY COPY AND SHARE THE PUZZLES YOU MAKE",
      "LEXIWEAVE IS A TRADEMARK OF ITS MAKERS",
  };
  std::string block;
  for (std::string_view line : lines) {
    block.append((80 - line.size()) / 2, ' ');
    block.append(line);
    block += '\n';
  }
  block += '\n';
  return block;
}

}  // namespace lexiweave
