#include "run/start_up.h"

#include "run/notice.h"

namespace lexiweave {

void show_start_screen(Run& run) {
  Console& con = run.console;
  console_print(con, "                         LEXIWEAVE (TM)\n");
  console_print(con, "                              %s\n", run.edition.version_text);
  console_print(con, "%s", notice_block(run.edition));
  console_print(con, "THIS PROGRAM IS A LEXIWEAVE PUZZLE GENERATOR!!\n");
  console_print(con, "THIS PROGRAM TAKES A SET OF INPUT STRINGS, PURGES ALL\n");
  console_print(con, "NON-ALPHABETIC CHARACTERS OUT OF THEM, ARRANGES THEM\n");
  console_print(con, "IN A WORD SEARCH PUZZLE AND ENCRYPTS THE WORD LIST.\n\n");
  console_print(con, "IN THE COURSE OF MAKING THE PUZZLE, THE MACHINE MAY\n");
  console_print(con, "FIND THAT IT CAN'T PUT A PARTICULAR WORD ANYWHERE, AND\n");
  console_print(con, "SO WILL ASK YOU IF IT SHOULD START THE WHOLE PUZZLE\n");
  console_print(con, "OVER.  IF YOU DON'T WANT TO START OVER, TYPING 'NO'\n");
  console_print(con, "WILL THROW AWAY THAT PARTICULAR WORD.  IF THIS PERSISTS,\n");
  console_print(con, "TRY EITHER GIVING LESS WORDS OR BIGGER PUZZLE DIMENSIONS!\n\n");
}

std::int16_t seed_after_polls(std::int64_t polls) {
  constexpr std::int64_t first = 1235;
  constexpr std::int64_t cycle = 30001 - first + 1;
  return static_cast<std::int16_t>(first + (polls - 1) % cycle);
}

std::int16_t wait_for_key_seed(Run& run) {
  if (key_ready(run.console)) return 1234;
  // Rather than spinning, wait for the key and count one poll per
  // microsecond waited.
  const std::int64_t polls = wait_for_key(run.console);
  key_ready(run.console);
  return seed_after_polls(polls < 1 ? 1 : polls);
}

void start_up(Run& run) {
  clear_lattice(run.state.lattice);
  show_start_screen(run);
  console_print(run.console, "Initializing random number generator.\n\n");
  console_print(run.console, "PRESS ANY KEY TO CONTINUE\n");
  const std::int16_t seed = wait_for_key_seed(run);
  read_key(run.console);  // the key that ended the wait is not an answer
  seed_random(run.random, seed);
  run.state.page_columns = 80;
}

}  // namespace lexiweave
