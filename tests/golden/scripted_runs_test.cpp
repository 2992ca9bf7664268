// Hundreds of generated runs of both programs against fingerprints recorded
// from the straightforward construction: any change to a random draw, the
// order of a scan, a placement or a line of the trace shows here.
//
// After a deliberate change of behaviour, the table of the new fingerprints
// is written to the build directory (LEXIWEAVE_GOLDEN_ACTUAL) to replace
// scripted_runs.txt. With LEXIWEAVE_GOLDEN_DUMP set to a directory, each
// run's answers and output are written there, for comparing two builds
// byte for byte.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/fingerprint.h"
#include "support/responder.h"
#include "support/varied_plans.h"

namespace lexiweave::testing {
namespace {

constexpr int run_count = 400;

std::string hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

std::map<int, std::string> read_table(const std::string& path) {
  std::map<int, std::string> table;
  std::ifstream in(path);
  int index;
  std::string value;
  while (in >> index >> value) table[index] = value;
  return table;
}

void dump(const std::string& dir, int index, const RunResult& result) {
  const std::string stem = dir + "/" + std::to_string(index);
  std::ofstream(stem + ".answers", std::ios::binary) << result.input_read;
  std::ofstream out(stem + ".out", std::ios::binary);
  out << "status " << result.status << "\n" << result.screen;
  for (const auto& [name, bytes] : result.files) out << "\n== file " << name << "\n" << bytes;
  for (const std::string& job : result.printer_jobs) out << "\n== printer job\n" << job;
}

struct GoldenRun {
  RunResult result;
  std::string unknown_question;
};

// Every run once, shared by the tests below.
const std::vector<GoldenRun>& all_runs() {
  static const std::vector<GoldenRun> runs = [] {
    std::vector<GoldenRun> all(run_count);
    for (int i = 0; i < run_count; ++i)
      all[static_cast<std::size_t>(i)].result = run_plan(varied_plan(i), &all[static_cast<std::size_t>(i)].unknown_question);
    return all;
  }();
  return runs;
}

TEST(GoldenRuns, EveryGeneratedRunGivesItsRecordedOutput) {
  const std::map<int, std::string> expected = read_table(LEXIWEAVE_GOLDEN_TABLE);
  const char* dump_dir = std::getenv("LEXIWEAVE_GOLDEN_DUMP");

  std::ostringstream table;
  std::vector<int> differing;
  for (int i = 0; i < run_count; ++i) {
    const RunResult& result = all_runs()[static_cast<std::size_t>(i)].result;
    const std::string actual = hex(fingerprint(result));
    table << i << ' ' << actual << '\n';
    if (dump_dir) dump(dump_dir, i, result);
    const auto recorded = expected.find(i);
    if (recorded == expected.end() || recorded->second != actual) differing.push_back(i);
  }
  if (!differing.empty()) std::ofstream(LEXIWEAVE_GOLDEN_ACTUAL) << table.str();
  std::string list;
  for (int i : differing) list += " " + std::to_string(i);
  EXPECT_TRUE(differing.empty()) << differing.size() << " runs differ:" << list
                                 << "\nIf the change is meant (compare the runs of two builds with "
                                    "LEXIWEAVE_GOLDEN_DUMP), the new table to take is "
                                 << LEXIWEAVE_GOLDEN_ACTUAL;
}

// The fingerprints are only worth as much as the paths the runs take.
TEST(GoldenRuns, RunsTakeEveryPathOfConstruction) {
  std::map<std::string, int> seen;
  for (const auto& [result, unknown_question] : all_runs()) {
    EXPECT_EQ(unknown_question, "") << result.input_read;
    const std::string& screen = result.screen;
    const bool k = screen.find("Version 2.4K") != std::string::npos;
    seen[k ? "edition k" : "edition p"]++;
    if (screen.find("DO YOU WANT ME TO START OVER? N") != std::string::npos ||
        screen.find("DO YOU WANT ME TO START OVER? n") != std::string::npos)
      seen["word dropped"]++;
    if (screen.find("DO YOU WANT ME TO START OVER? Y") != std::string::npos) seen["start over"]++;
    if (screen.find("A - TO ABORT - R") != std::string::npos) seen["reposition"]++;
    if (screen.find("A - TO ABORT - A") != std::string::npos) seen["abort"]++;
    if (screen.find("YOU ENTERED THAT ONE ALREADY") != std::string::npos) seen["duplicate"]++;
    if (screen.find("Do you want to change a word? (Y or N)  Y") != std::string::npos) seen["change"]++;
    if (result.status == 1) seen["input ended"]++;
    if (result.files.count("puzzle.txt") && result.files.count("solution.txt")) seen["both pages"]++;
    if (!result.printer_jobs.empty()) seen["printed"]++;
  }
  for (const char* path : {"edition k", "edition p", "word dropped", "start over", "reposition",
                           "abort", "duplicate", "change", "input ended", "both pages", "printed"})
    EXPECT_GE(seen[path], 3) << path;
  EXPECT_GE(seen["both pages"], run_count / 2);
}

// What the golden runs at seed 1234 answered is a script for the built
// programs: replayed through redirected input it gives the same run.
TEST(GoldenRuns, RecordedAnswersReplayTheRun) {
  for (int i = 0; i < run_count; i += 25) {
    const Plan plan = varied_plan(i);
    ASSERT_EQ(plan.polls, 0) << i;
    const RunResult& original = all_runs()[static_cast<std::size_t>(i)].result;
    const RunResult replayed = run_script(original.input_read, edition_of(plan));
    EXPECT_EQ(fingerprint(replayed), fingerprint(original)) << i;
  }
}

}  // namespace
}  // namespace lexiweave::testing
