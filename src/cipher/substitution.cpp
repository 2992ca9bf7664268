/*
 * Asks the cipher question, draws one key on a yes, and enciphers copies of the placement words,
 * so the placement list keeps its plain letters.
 */
#include "cipher/substitution.h"

namespace lexiweave {

void encipher(const SubstitutionKey& key, Word& word) {
  for (char& letter : word.chars) {
    if (letter == 0) break;
    // Key positions count from 1: 'A' reads key[1], and a 2 there gives 'B'.
    letter = static_cast<char>('A' - 1 + key[letter - ('A' - 1)]);
  }
}

void prepare_display_list(Run& run) {
  RunState& s = run.state;
  console_print(run.console, "DO YOU WANT TO ENCRYPT THE WORD LIST? (Y=yes, any other=no) ");
  const bool enciphered = is_yes(read_key_echo(run.console));
  console_print(run.console, "\n");
  if (enciphered) s.substitution_key = draw_substitution_key([&] { return random_upto(run.random, 26); });
  for (int i = 0; i < s.word_count; ++i) {
    s.display_list[i] = s.placement_list[i];
    if (enciphered) encipher(s.substitution_key, s.display_list[i]);
  }
}

}  // namespace lexiweave
