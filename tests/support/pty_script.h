// A dialog as a person answers it at a terminal: each question as the
// screen ends it, and its answer, typed once the question is there. The
// same steps make the answers file of a redirected run, to compare the two.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pty_child.h"

namespace lexiweave::testing {

// A line (typed, then Enter) or a single key.
struct Step {
  std::string prompt;
  std::string answer;
  bool line = true;
};

inline Step key(std::string prompt, std::string answer) {
  return {std::move(prompt), std::move(answer), false};
}

struct Answering {
  bool wait_raw = false;          // each answer waits for the program's terminal mode
  bool enter_after_keys = false;  // a single key too is followed by Enter, as in a file
};

// Answers each question once it is on the screen.
inline void answer(PtyChild& child, const std::vector<Step>& steps, Answering how = {}) {
  for (const Step& step : steps) {
    ASSERT_TRUE(child.expect(step.prompt));
    if (how.wait_raw) {
      ASSERT_TRUE(child.wait_raw());
    }
    if (step.line) {
      child.type_slowly(step.answer);
      child.type("\r");
    } else {
      child.type(step.answer + (how.enter_after_keys ? "\r" : ""));
    }
  }
}

// The same answers as an answers file: the start key, then one line each.
inline std::string as_answers_file(const std::string& start_key, const std::vector<Step>& steps) {
  std::string lines = start_key + "\n";
  for (const Step& step : steps) lines += step.answer + "\n";
  return lines;
}

// A whole run of three words with a correction, a cipher, a reposition and
// both pages into files.
inline const std::vector<Step>& whole_run() {
  static const std::vector<Step> steps = {
      {"WIDTH OF THE PUZZLE?\r\n", "12"},
      {"LENGTH OF THE PUZZLE?\r\n", "10"},
      {"NUMBER OF WORDS IN THE PUZZLE\r\n", "3"},
      {"(80 CHARACTERS MAXIMUM!)\r\n", "ANIMALS"},
      {"TYPE A PERIOD (.).\r\n1 ", "tiger"},
      {"-TIGER-\r\n2 ", "horse"},
      {"-HORSE-\r\n3 ", "cat"},
      key("(Y or N)  ", "Y"),
      {"word to change.  ", "2"},
      {"\r\n2 ", "zebra"},
      key("(Y or N)  ", "N"),
      key("(Y=yes, any other=no) ", "Y"),
      key("A - TO ABORT - ", "R"),
      key("A - TO ABORT - ", "Y"),
      key("the puzzle in a file? (Y or N) ", "Y"),
      {"receive the puzzle.\r\n", "puzzle.txt"},
      {"copies of the puzzle do you want to print? ", "0"},
      key("the solution in a file? (Y or N) ", "Y"),
      {"receive the solution.\r\n", "solution.txt"},
      {"copies of the solution do you want to print? ", "0"},
  };
  return steps;
}

}  // namespace lexiweave::testing
