#include "words/word_entry.h"

#include <cassert>

namespace lexiweave {

namespace {

enum class Verdict { stored, refused };

// Steps 7 to 11 for one typed line that is neither a redo nor a stop line.
Verdict take_word(Run& run, int slot, const std::string& line) {
  RunState& s = run.state;
  Console& con = run.console;
  if (line.empty()) {
    console_print(con, "INPUT ERROR; REDO\n");
    return Verdict::refused;
  }
  const std::string word = purge_word(line);
  console_print(con, " -%s-\n", word);
  if (static_cast<int>(line.size()) > s.max_word_length) {
    console_print(con, "THAT'S TOO LONG, I'M AFRAID.  TRY ANOTHER ONE!\n");
    return Verdict::refused;
  }
  if (word.empty()) {
    console_print(con, "INPUT ERROR; REDO\n");
    return Verdict::refused;
  }
  for (int earlier = 0; earlier < slot; ++earlier) {
    if (s.placement_list[earlier].text() == word) {
      console_print(con, "YOU ENTERED THAT ONE ALREADY.  TRY ANOTHER!\n");
      return Verdict::refused;
    }
  }
  s.placement_list[slot].assign(word);
  s.entry_list[slot].assign(word);
  return Verdict::stored;
}

}  // namespace

std::string purge_word(std::string_view line) {
  std::string word;
  for (char ch : line) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch >= 'A' && ch <= 'Z') word += ch;
  }
  return word;
}

void enter_words(Run& run, std::int16_t first, std::int16_t end) {
  assert(0 <= first && first < end && end <= word_slots);
  RunState& s = run.state;
  Console& con = run.console;
  std::string line;
  int slot = first;
  while (slot < end) {
    console_print(con, "%d ", slot + 1);
    read_line(con, line);
    if (line == "-") {
      // Word 1 has nothing before it: its prompt simply comes again.
      if (slot > 0) {
        --slot;
        console_print(con, "REDO %s . . .\n", s.placement_list[slot].text());
      }
      continue;
    }
    if (line == ".") {
      s.word_count = static_cast<std::int16_t>(slot);
      return;
    }
    if (take_word(run, slot, line) == Verdict::refused) {
      end_if_input_ended(run);
      continue;
    }
    ++slot;
  }
  if (end - 1 != first) console_print(con, "THAT'S IT...%d WORDS.\n", s.word_count);
}

}  // namespace lexiweave
