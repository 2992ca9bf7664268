// Whole runs of the dialog in process, answered by a script that reads the
// screen: each answer is chosen for the question on the screen when the
// program asks, so a generated script never falls out of step with the
// dialog however construction goes. Shared by the golden-run test and the
// benchmarks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "run/edition.h"

namespace lexiweave::scripted {

// A small generator of our own, so that generated scripts are the same with
// every standard library.
struct SplitMix {
  std::uint64_t state;
  std::uint64_t next();
  // lo to hi, both included.
  int between(int lo, int hi);
  bool chance(int percent) { return between(1, 100) <= percent; }
};

// count distinct words of min_letters to max_letters letters, no word
// inside another, letters drawn with English letter frequencies.
std::vector<std::string> distinct_words(std::uint64_t seed, int count, int min_letters,
                                        int max_letters);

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

struct Result {
  int status = -1;
  std::string screen;
  std::map<std::string, std::string> files;
  std::vector<std::string> printer_jobs;
  // Every line the script gave, in order: as a file it replays the run
  // through redirected input (when the plan's polls is 0).
  std::string answers;
  // The screen's last line when a question came that the script does not
  // know; empty when every question was known.
  std::string unknown_question;
};

const Edition& edition_of(const Plan& plan);

Result run(const Plan& plan);

// Replays answers through redirected input, seed 1234.
Result replay(const Edition& edition, const std::string& answers);

// A varied plan for golden run number index: edition, seed, sizes, words,
// corrections, restarts and repositions all drawn from the index.
Plan varied_plan(int index);

// The puzzle settings of a named workload: W1 (12 x 10, 8 words of 3-8
// letters), W2 (40 x 41, 100 words of 3-12), W3 (40 x 41, 60 words of
// 20-40). Words dropped at the can't-fit question, the preview accepted,
// both pages into files, no printed copy.
Plan workload_plan(char workload, bool edition_p);

// 64-bit FNV-1a over the status, the screen, every file and printer job.
std::uint64_t fingerprint(const Result& result);

}  // namespace lexiweave::scripted
