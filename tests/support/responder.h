// Whole runs of the dialog in process, answered by a script that reads the
// screen: each answer is chosen for the question on the screen when the
// program asks, so a generated script never falls out of step with the
// dialog however construction goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/in_process_run.h"

namespace lexiweave::testing {

// What the script answers at each question.
struct Plan {
  bool edition_p = false;
  // 0: a key is waiting at the first look (seed 1234), as with redirected
  // input; otherwise the key comes after this many polls.
  std::int64_t polls = 0;
  // Answers to the number questions, one line each, in turn; when a list is
  // used up its last line is given again.
  std::vector<std::string> width_lines{"12"};
  std::vector<std::string> length_lines{"10"};
  std::vector<std::string> count_lines{"3"};
  std::string heading = "HEADING";
  // One line per word prompt; "." once they are used up.
  std::vector<std::string> word_lines;
  // (number line) pairs answered at the change question, then N.
  std::vector<std::string> change_numbers;
  bool encipher = true;
  // Answers at the can't-fit question: the first restarts are Y, then N.
  int restarts = 0;
  // Answers at the approval: the first repositions are R, then abort or Y.
  int repositions = 0;
  bool abort_at_approval = false;
  // File names for the puzzle and the solution page; empty: no file.
  std::string puzzle_file = "puzzle.txt";
  std::string solution_file = "solution.txt";
  std::string puzzle_copies = "0";
  std::string solution_copies = "0";
  // Yes and no in several forms (y, yes, n, an empty line, another key)
  // rather than only Y and N.
  bool vary_keys = false;
  // The input ends after this many answers; -1: it never does.
  int answer_limit = -1;
};

const Edition& edition_of(const Plan& plan);

// The run the plan answers. Its input_read, as an answers file, replays the
// run through redirected input (when the plan's polls is 0). unknown_question
// gets the screen's last line when a question came that the plan does not
// know; it stays empty when every question was known.
RunResult run_plan(const Plan& plan, std::string* unknown_question = nullptr);

}  // namespace lexiweave::testing
