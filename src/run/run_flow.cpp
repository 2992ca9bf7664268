#include "run/run_flow.h"

#include <algorithm>
#include <string>

#include "cipher/substitution.h"
#include "construction/puzzle.h"
#include "output/destinations.h"
#include "run/start_up.h"
#include "words/word_entry.h"
#include "words/word_lists.h"

namespace lexiweave {

void end_if_input_ended(Run& run) {
  if (!input_ended(run.console)) return;
  console_print(run.console, "\nTHE INPUT HAS ENDED; NO PUZZLE WAS MADE.\n");
  throw ProgramEnd{1};
}

namespace {

void ask_width(Run& run) {
  RunState& s = run.state;
  for (;;) {
    console_print(run.console, "WHAT IS TO BE THE WIDTH OF THE PUZZLE?\n");
    read_int(run.console, s.width);
    if (2 * s.width > s.page_columns)
      console_print(run.console, "THAT WILL NOT FIT INTO %d COLUMNS; TRY AGAIN!\n", s.page_columns);
    else if (s.width < 4)
      console_print(run.console, "A PUZZLE THAT NARROW DOESN'T MAKE SENSE; TRY AGAIN!\n");
    else
      return;
    end_if_input_ended(run);
  }
}

void ask_length(Run& run) {
  RunState& s = run.state;
  for (;;) {
    console_print(run.console, "WHAT IS TO BE THE LENGTH OF THE PUZZLE?\n");
    read_int(run.console, s.length);
    if (s.length < 4)
      console_print(run.console, "A PUZZLE THAT SHORT DOESN'T MAKE SENSE; TRY AGAIN!\n");
    else if (s.length > max_length)
      console_print(run.console, "THAT WILL NOT FIT INTO 41 ROWS; TRY AGAIN!\n");
    else
      return;
    end_if_input_ended(run);
  }
}

void ask_word_count(Run& run) {
  RunState& s = run.state;
  for (;;) {
    console_print(run.console, "WHAT IS THE MAXIMUM NUMBER OF WORDS IN THE PUZZLE\n");
    read_int(run.console, s.word_count);
    if (s.word_count < 2)
      console_print(run.console, "SORRY; THERE MUST BE AT LEAST TWO WORDS.\n");
    else if (s.word_count > word_slots)
      console_print(run.console, "SORRY; THERE CAN BE AT MOST 100 WORDS.\n");
    else
      return;
    end_if_input_ended(run);
  }
}

void ask_heading(Run& run) {
  console_print(run.console, "\n");
  console_print(run.console, "NOW ENTER A HEADING THAT WILL BE PRINTED OVER THE PUZZLE:\n");
  console_print(run.console, "(%d CHARACTERS MAXIMUM!)\n", run.state.page_columns);
  std::string line;
  read_line(run.console, line);
  run.state.heading.assign(line);  // a longer line keeps its first 80
}

}  // namespace

void ask_puzzle_settings(Run& run) {
  RunState& s = run.state;
  ask_width(run);
  ask_length(run);
  s.max_word_length = std::min(s.width, s.length);
  ask_word_count(run);
  ask_heading(run);
}

void offer_word_changes(Run& run) {
  RunState& s = run.state;
  std::int16_t number = 0;  // an answer without a number keeps the last one
  for (;;) {
    show_word_list(run);
    console_print(run.console, "\nDo you want to change a word? (Y or N)  ");
    const int key = read_key_echo(run.console);
    console_print(run.console, "\n");
    if (!is_yes(key)) return;
    console_print(run.console, "Enter number of word to change.  ");
    read_int(run.console, number);
    console_print(run.console, "\n");
    if (number < 1 || number > s.word_count) {
      console_print(run.console, "THERE IS NO WORD NUMBER %d.\n", number);
      continue;
    }
    enter_words(run, static_cast<std::int16_t>(number - 1), number);
  }
}

int run_program(RunState& state, const Edition& edition, Console& console, RandomSource& random) {
  Run run{state, edition, console, random};
  int status = 0;
  try {
    start_up(run);
    ask_puzzle_settings(run);
    console_print(console, "OK . . . ENTER A WORD AT EACH QUESTION MARK.\n");
    console_print(console, "TO REDO THE PREVIOUS WORD, TYPE A HYPHEN (-).\n");
    console_print(console, "IF YOU RUN OUT OF WORDS BEFORE REACHING THE MAXIMUM YOU SPECIFIED,\n");
    console_print(console, "TYPE A PERIOD (.).\n");
    enter_words(run, 0, state.word_count);
    offer_word_changes(run);
    prepare_display_list(run);
    console_print(console, "NOW LET ME PONDER THIS......\n");
    sort_placement_list(state);
    construct_puzzle(run);
    strip_leading_x(state);
    output_page(run, PageKind::puzzle);
    output_page(run, PageKind::solution);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  console.terminal.flush();
  return status;
}

}  // namespace lexiweave
