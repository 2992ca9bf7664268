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

namespace {

// Asks until the answer stands. refusal gives the message that refuses a
// value, or nothing when the value stands.
template <class Refusal>
void ask_number(Run& run, std::string_view question, std::int16_t& value, Refusal refusal) {
  for (;;) {
    console_print(run.console, question);
    read_int(run.console, value);
    const std::string message = refusal(value);
    if (message.empty()) return;
    console_write(run.console, message);
    end_if_input_ended(run);
  }
}

void ask_width(Run& run) {
  const int columns = run.state.page_columns;
  ask_number(run, "WHAT IS TO BE THE WIDTH OF THE PUZZLE?\n", run.state.width, [columns](int width) {
    if (2 * width > columns) return format_text("THAT WILL NOT FIT INTO %d COLUMNS; TRY AGAIN!\n", columns);
    if (width < 4) return format_text("A PUZZLE THAT NARROW DOESN'T MAKE SENSE; TRY AGAIN!\n");
    return std::string();
  });
}

void ask_length(Run& run) {
  ask_number(run, "WHAT IS TO BE THE LENGTH OF THE PUZZLE?\n", run.state.length, [](int length) {
    if (length < 4) return format_text("A PUZZLE THAT SHORT DOESN'T MAKE SENSE; TRY AGAIN!\n");
    if (length > max_length) return format_text("THAT WILL NOT FIT INTO 41 ROWS; TRY AGAIN!\n");
    return std::string();
  });
}

void ask_word_count(Run& run) {
  ask_number(run, "WHAT IS THE MAXIMUM NUMBER OF WORDS IN THE PUZZLE\n", run.state.word_count, [](int count) {
    if (count < 2) return format_text("SORRY; THERE MUST BE AT LEAST TWO WORDS.\n");
    if (count > word_slots) return format_text("SORRY; THERE CAN BE AT MOST 100 WORDS.\n");
    return std::string();
  });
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

namespace {

// The dialog from the start screen to the last page; the status of a run
// that ends by an answer.
int run_dialog(Run& run) {
  RunState& state = run.state;
  Console& console = run.console;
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
  if (!construct_puzzle(run)) return 0;  // aborted at the preview
  strip_leading_x(state);
  output_page(run, PageKind::puzzle);
  output_page(run, PageKind::solution);
  return 0;
}

}  // namespace

int run_program(RunState& state, const Edition& edition, Console& console, RandomSource& random) {
  Run run{state, edition, console, random};
  int status = 0;
  try {
    status = run_dialog(run);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  console.terminal.flush();
  if (screen_failed(console)) {
    report_screen_failure(console);
    // A signal, Ctrl-C or the end of the input say more about the run than
    // the lost screen, so their statuses stand.
    constexpr int screen_lost = 3;
    if (status == 0) status = screen_lost;
  }
  return status;
}

}  // namespace lexiweave
