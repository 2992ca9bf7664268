// The input may end anywhere. Every seed script of the fuzz corpus (both
// editions, every branch of the dialog) is cut after every line end and in
// the middle of every line; each cut must end by itself, with status 0 or 1
// and the right last message, and leave only whole pages behind.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/corpus_seeds.h"
#include "support/in_process_run.h"
#include "support/run_invariants.h"

namespace lexiweave {
namespace {

using testing::AskedForever;
using testing::RunResult;
using testing::input_ended_message;
using testing::run_bounded;
using testing::Seed;

// Where the input may end: nowhere (empty input), after every line end
// (after the CR and after the LF of a CR LF pair), and in the middle of every
// line of two bytes or more.
std::vector<std::size_t> cut_points(const std::string& script) {
  std::set<std::size_t> cuts{0};
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '\n' && script[i] != '\r') continue;
    if (i - line_start >= 2) cuts.insert(line_start + (i - line_start) / 2);
    cuts.insert(i + 1);
    line_start = i + 1;
  }
  if (script.size() - line_start >= 2) cuts.insert(line_start + (script.size() - line_start) / 2);
  cuts.erase(script.size());  // the whole script is no cut
  return {cuts.begin(), cuts.end()};
}

std::size_t occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// What a finished run (status 0) shows last: the abort answer at the
// approval, or the solution's copies question with at most its echoed
// answer after it.
std::string last_message_breach(const RunResult& run) {
  const std::string& screen = run.screen;
  if (run.status == 1) return {};
  for (const char* abort : {"TO ABORT - A\r\n", "TO ABORT - a\r\n"})
    if (screen.ends_with(abort)) return {};
  const std::string question = "How many copies of the solution do you want to print? ";
  const std::size_t at = screen.rfind(question);
  if (at == std::string::npos) return "a finished run that never asked for the solution's copies";
  const std::string after = screen.substr(at + question.size());
  const std::size_t line_end = after.find("\r\n");
  if (!after.empty() && line_end != after.size() - 2)
    return "more than the echoed answer after the last question: " + after;
  return {};
}

class Sweep : public ::testing::TestWithParam<Seed> {};

TEST_P(Sweep, WholeSeedIsACompleteRun) {
  const Seed& seed = GetParam();
  const RunResult run = run_bounded(seed.script, *seed.edition);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.input_ended) << "a complete script answers every question itself";
  EXPECT_EQ(testing::run_breach(run), "");
  EXPECT_EQ(last_message_breach(run), "");
}

TEST_P(Sweep, EveryCutEndsByItselfWithItsLastMessageAndWholePages) {
  const Seed& seed = GetParam();
  const auto cuts = cut_points(seed.script);
  ASSERT_GT(cuts.size(), 5u);
  // A cut inside the last line may still leave a whole answer.
  const std::size_t last_byte = seed.script.find_last_not_of("\r\n");
  const std::size_t last_line = seed.script.find_last_of("\r\n", last_byte) + 1;
  for (std::size_t cut : cuts) {
    const std::string script = seed.script.substr(0, cut);
    SCOPED_TRACE(seed.name + " cut after byte " + std::to_string(cut));
    RunResult run;
    try {
      run = run_bounded(script, *seed.edition);
    } catch (const AskedForever&) {
      ADD_FAILURE() << "the dialog kept asking after the end of its input";
      continue;
    }
    if (cut <= last_line) {
      EXPECT_TRUE(run.input_ended) << "a cut script runs into its end";
    }
    EXPECT_EQ(testing::run_breach(run), "");
    EXPECT_EQ(last_message_breach(run), "");
    EXPECT_LE(occurrences(run.screen, input_ended_message), 1u);
    if (run.status == 1) {
      EXPECT_TRUE(run.files.empty() && run.printer_jobs.empty());
    }
  }
}

TEST_P(Sweep, ByteByByteInputGivesTheSameRun) {
  const Seed& seed = GetParam();
  const RunResult whole = run_bounded(seed.script, *seed.edition);
  const RunResult trickled = run_bounded(seed.script, *seed.edition, /*trickle=*/true);
  EXPECT_EQ(trickled.status, whole.status);
  EXPECT_EQ(trickled.screen, whole.screen);
  EXPECT_EQ(trickled.files, whole.files);
  EXPECT_EQ(trickled.printer_jobs, whole.printer_jobs);
}

// As the fuzz target runs it: with the seed's start-up wait and device
// faults.
RunResult run_as_fuzzed(const Seed& seed) {
  testing::RunOptions options;
  options.edition = seed.edition;
  options.polls = seed.polls;
  options.faults = seed.faults;
  options.read_budget = testing::reads_after_end_budget;
  return testing::run_in_process(seed.script, options);
}

TEST_P(Sweep, WithItsSeedAndFaultsTheRunKeepsEveryRule) {
  const RunResult run = run_as_fuzzed(GetParam());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(testing::run_breach(run), "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, Sweep, ::testing::ValuesIn(testing::corpus_seeds(LEXIWEAVE_CORPUS)),
                         [](const ::testing::TestParamInfo<Seed>& info) {
                           std::string name;
                           for (char c : info.param.name)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The seeds reach other seeds than 1234, a run of 100 words, and every
// failure of a device.
TEST(Sweep, CorpusCoversSeedsLongRunsAndFailingDevices) {
  std::set<std::int64_t> polls;
  std::string all_screens;
  bool hundred_words = false;
  for (const Seed& seed : testing::corpus_seeds(LEXIWEAVE_CORPUS)) {
    const RunResult run = run_as_fuzzed(seed);
    polls.insert(seed.polls);
    hundred_words = hundred_words || run.state->word_count == 100;
    all_screens += run.screen;
  }
  EXPECT_TRUE(hundred_words);
  EXPECT_GE(polls.size(), 3u) << "the start-up key waiting, and two other seeds";
  for (const char* text : {"Can't open a.txt!!", "Can't write b.txt!!", "Can't print the puzzle!!",
                           "Can't print the solution!!"})
    EXPECT_NE(all_screens.find(text), std::string::npos) << text;
}

TEST(Sweep, CorpusCoversBothEditionsAndEveryBranch) {
  const auto seeds = testing::corpus_seeds(LEXIWEAVE_CORPUS);
  std::string all_screens;
  std::set<const Edition*> editions;
  for (const Seed& seed : seeds) {
    editions.insert(seed.edition);
    all_screens += run_bounded(seed.script, *seed.edition).screen;
  }
  EXPECT_EQ(editions.size(), 2u);
  for (const char* text : {
           "THAT WILL NOT FIT INTO 80 COLUMNS; TRY AGAIN!",
           "A PUZZLE THAT NARROW DOESN'T MAKE SENSE; TRY AGAIN!",
           "A PUZZLE THAT SHORT DOESN'T MAKE SENSE; TRY AGAIN!",
           "THAT WILL NOT FIT INTO 41 ROWS; TRY AGAIN!",
           "SORRY; THERE MUST BE AT LEAST TWO WORDS.",
           "SORRY; THERE CAN BE AT MOST 100 WORDS.",
           "INPUT ERROR; REDO",
           "THAT'S TOO LONG, I'M AFRAID.  TRY ANOTHER ONE!",
           "YOU ENTERED THAT ONE ALREADY.  TRY ANOTHER!",
           "REDO HORSE . . .",
           "THERE IS NO WORD NUMBER 0.",
           "THERE IS NO WORD NUMBER 9.",
           "DO YOU WANT ME TO START OVER? Y",
           "DO YOU WANT ME TO START OVER? N",
           "TO ABORT - R",
           "TO ABORT - A",
           "Can't open !!",
           "CON:\r\n                        LEXIWEAVE (TM) Version 2.4K",
           "prn:\r\n",
           "LsT:\r\n",
       })
    EXPECT_NE(all_screens.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace lexiweave
