#include "words/word_lists.h"

#include <utility>

namespace lexiweave {

void show_word_list(Run& run) {
  Console& con = run.console;
  console_print(con, "\nHere is your word list:\n");
  int column = 1;
  for (int i = 0; i < run.state.word_count; ++i) {
    const Word& word = run.state.placement_list[i];
    const int item_width = static_cast<int>(word.size()) + (i < 9 ? 3 : 4);
    if (column + item_width > 79) {
      console_print(con, "\n");
      column = 1;
    }
    console_print(con, "%d %s ", i + 1, word.text());
    column += item_width;
  }
}

void sort_placement_list(RunState& state) {
  WordTable& list = state.placement_list;
  for (int i = 0; i < state.word_count; ++i)
    for (int j = i + 1; j < state.word_count; ++j)
      if (list[i].size() < list[j].size()) std::swap(list[i], list[j]);
}

void strip_leading_x(RunState& state) {
  for (int i = 0; i < state.word_count; ++i) {
    Word& entry = state.entry_list[i];
    if (entry[0] != 'X') continue;
    const std::size_t n = entry.size() - 1;
    Word& display = state.display_list[i];
    for (Word* word : {&entry, &display}) {
      for (std::size_t k = 0; k < n; ++k) word->chars[k] = word->chars[k + 1];
      word->chars[n] = 0;
    }
  }
}

}  // namespace lexiweave
