// How long construction takes: one placement pass with its filler letters
// on the workloads W1, W2 and W3, in both programs, and a whole scripted W2
// run from the start screen to both page files. docs/performance.md has the
// figures and how to run this.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "console/byte_stream.h"
#include "console/line_terminal.h"
#include "console/page_font.h"
#include "construction/placement.h"
#include "construction/puzzle.h"
#include "output/page_picture.h"
#include "support/in_process_run.h"
#include "support/memory_devices.h"
#include "support/paper_sizes.h"
#include "support/responder.h"
#include "support/word_workloads.h"
#include "words/word_lists.h"

namespace lexiweave {
namespace {

// The construction trace goes nowhere: the benchmark measures construction,
// not a terminal.
class DiscardingSink final : public ByteSink {
 public:
  void write(std::string_view) override {}
};

// An input of endless N lines: every can't-fit question drops its word.
class EndlessNo final : public ByteSource {
 public:
  std::size_t read_some(char* buffer, std::size_t size) override {
    const std::size_t count = size - size % 2;
    for (std::size_t i = 0; i < count; i += 2) {
      buffer[i] = 'N';
      buffer[i + 1] = '\n';
    }
    return count;
  }
};

const Edition& edition_named(bool two_directions) {
  return two_directions ? lexiweave::edition_p() : edition_k();
}

// The run state as construction finds it: settings set, words entered in
// the workload's order, the placement list sorted longest first.
std::unique_ptr<RunState> workload_state(char workload) {
  const testing::Plan plan = testing::workload_plan(workload, false);
  auto state = std::make_unique<RunState>();
  state->page_columns = 80;
  state->width = static_cast<std::int16_t>(std::stoi(plan.width_lines.back()));
  state->length = static_cast<std::int16_t>(std::stoi(plan.length_lines.back()));
  state->max_word_length = std::min(state->width, state->length);
  state->word_count = static_cast<std::int16_t>(plan.word_lines.size());
  for (std::size_t i = 0; i < plan.word_lines.size(); ++i) {
    state->placement_list[i].assign(plan.word_lines[i]);
    state->entry_list[i].assign(plan.word_lines[i]);
    state->display_list[i].assign(plan.word_lines[i]);
  }
  sort_placement_list(*state);
  return state;
}

// The passes cycle through these seeds, so that the time is that of an
// average pass rather than of one lucky or unlucky arrangement.
constexpr std::array<std::int16_t, 32> seeds = [] {
  std::array<std::int16_t, 32> values{};
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<std::int16_t>(1235 + 929 * static_cast<int>(i));
  return values;
}();

struct PassFigures {
  double words_placed = 0;
  double crossing_cells = 0;
  double covered_share = 0;
};

// The puzzle cells of the word just laid: the one place where its letters
// lie joined by its direction's strokes and that holds every connector cell
// its writing changed. (A stretch it shares with an earlier word of the
// same direction changes no connector, so the changed cells alone do not
// give the whole word.) False when no place or several different ones fit.
bool count_word_cells(const LetterLattice& before, const LetterLattice& after, std::string_view word,
                      std::vector<int>& words_per_cell, int width, int length) {
  if (word.empty()) return true;  // dropped
  int changed = 0;
  for (int lr = 0; lr < lattice_size; ++lr)
    for (int lc = 0; lc < lattice_size; ++lc)
      changed += before[lr][lc] != after[lr][lc] && (lr % 2 != 0 || lc % 2 != 0) ? 1 : 0;
  const int n = static_cast<int>(word.size());
  std::vector<int> found;
  for (int r = 0; r < length; ++r) {
    for (int c = 0; c < width; ++c) {
      for (const DirectionInfo& step : direction_table) {
        const int last_r = r + (n - 1) * step.row_step, last_c = c + (n - 1) * step.col_step;
        if (last_r < 0 || last_r >= length || last_c < 0 || last_c >= width) continue;
        std::vector<int> cells;
        int covered = 0;
        bool joined = true;
        for (int k = 0; k < n && joined; ++k) {
          const int pr = r + k * step.row_step, pc = c + k * step.col_step;
          joined = letter_cell(after, pr, pc) == static_cast<std::uint8_t>(word[static_cast<std::size_t>(k)]);
          cells.push_back(pr * width + pc);
          if (!joined || k == n - 1) continue;
          const int lr = 2 * pr + step.row_step, lc = 2 * pc + step.col_step;
          const std::uint8_t stroke = after[lr][lc];
          joined = stroke == step.glyph || (stroke == crossed_diagonals && lr % 2 != 0 && lc % 2 != 0);
          covered += before[lr][lc] != stroke ? 1 : 0;
        }
        if (!joined || covered != changed) continue;
        std::sort(cells.begin(), cells.end());
        if (!found.empty() && found != cells) return false;
        found = cells;
      }
    }
  }
  if (found.empty()) return false;
  for (int cell : found) ++words_per_cell[static_cast<std::size_t>(cell)];
  return true;
}

// One pass word by word, as place_all_words goes, watching where each word
// lands. Returns false when the pass it mirrors would have ended elsewhere.
bool measure_pass(Run& run, const RunState& initial, std::int16_t seed, PassFigures& figures) {
  RunState& s = run.state;
  s = initial;
  seed_random(run.random, seed);
  std::vector<int> words_per_cell(static_cast<std::size_t>(s.width * s.length), 0);
  auto before = std::make_unique<LetterLattice>(s.lattice);
  LetterCells cells = LetterCells::of(s);
  place_first_word(run, cells);
  if (!count_word_cells(*before, s.lattice, s.placement_list[0].text(), words_per_cell, s.width, s.length))
    return false;
  for (int slot = 2; slot <= s.word_count; ++slot) {
    *before = s.lattice;
    if (place_word(run, slot, cells) == Placement::start_over) return false;
    if (!count_word_cells(*before, s.lattice, s.placement_list[static_cast<std::size_t>(slot - 1)].text(),
                          words_per_cell, s.width, s.length))
      return false;
  }
  // Checks of the watching: the cells found hold exactly the word letters
  // of the lattice, and every letter of every placed word was found.
  int word_letters = 0, letters_found = 0, upper_cells = 0;
  for (int i = 0; i < s.word_count; ++i) word_letters += static_cast<int>(s.placement_list[i].size());
  for (int count : words_per_cell) letters_found += count;
  for (int r = 0; r < s.length; ++r)
    for (int c = 0; c < s.width; ++c) upper_cells += letter_cell(s.lattice, r, c) != 0 ? 1 : 0;
  fill_empty_cells(run);
  const LetterLattice watched = s.lattice;

  s = initial;
  seed_random(run.random, seed);
  place_all_words(run);
  fill_empty_cells(run);
  if (s.lattice != watched) return false;

  int placed = 0;
  for (int i = 0; i < s.word_count; ++i) placed += s.placement_list[i].empty() ? 0 : 1;
  int crossing = 0, covered = 0;
  for (int count : words_per_cell) {
    crossing += count >= 2 ? 1 : 0;
    covered += count >= 1 ? 1 : 0;
  }
  if (letters_found != word_letters || covered != upper_cells) return false;
  figures.words_placed += placed;
  figures.crossing_cells += crossing;
  figures.covered_share += static_cast<double>(covered) / (s.width * s.length);
  return true;
}

void construction_pass(benchmark::State& bench, char workload, bool edition_p) {
  const std::unique_ptr<RunState> initial = workload_state(workload);
  auto s = std::make_unique<RunState>();
  EndlessNo keys;
  DiscardingSink screen;
  LineTerminal terminal(keys, screen);
  MemoryDevices devices;
  Console console{terminal, devices, {}, Terminal::no_key};
  RandomSource random;
  Run run{*s, edition_named(edition_p), console, random};

  PassFigures figures;
  for (std::int16_t seed : seeds) {
    if (!measure_pass(run, *initial, seed, figures)) {
      bench.SkipWithError("the watched pass does not match place_all_words");
      return;
    }
  }

  std::size_t next = 0;
  for (auto _ : bench) {
    *s = *initial;
    seed_random(random, seeds[next++ % seeds.size()]);
    place_all_words(run);
    fill_empty_cells(run);
    benchmark::DoNotOptimize(s->lattice);
    benchmark::ClobberMemory();
  }
  const double n = seeds.size();
  bench.counters["words"] = initial->word_count;
  bench.counters["placed"] = figures.words_placed / n;
  bench.counters["crossings"] = figures.crossing_cells / n;
  bench.counters["covered"] = figures.covered_share / n;
}

void scripted_w2_run(benchmark::State& bench, bool edition_p) {
  const testing::Plan plan = testing::workload_plan('2', edition_p);
  std::string unknown_question;
  const testing::RunResult dry = testing::run_plan(plan, &unknown_question);
  if (dry.status != 0 || dry.files.size() != 2 || !unknown_question.empty()) {
    bench.SkipWithError("the W2 script does not reach both page files");
    return;
  }
  testing::RunOptions options;
  options.edition = &testing::edition_of(plan);
  options.screen_kept = 0;  // the screen goes nowhere
  auto state = std::make_unique<RunState>();
  std::size_t page_bytes = 0;
  int status = 0;
  for (auto _ : bench) {
    testing::RunResult run = testing::run_in_process(dry.input_read, options);
    status |= run.status;
    page_bytes = run.files["puzzle.txt"].size() + run.files["solution.txt"].size();
    benchmark::DoNotOptimize(page_bytes);
    state = std::move(run.state);
  }
  if (status != 0) bench.SkipWithError("a scripted run failed");
  int placed = 0;
  for (int i = 0; i < state->word_count; ++i) placed += state->placement_list[i].empty() ? 0 : 1;
  bench.counters["placed"] = placed;
  bench.counters["page_bytes"] = static_cast<double>(page_bytes);
}

// The W2 solution page drawn to a PDF in memory; the font is found once,
// as a run finds it once for both of its pages.
void w2_page_to_pdf(benchmark::State& bench) {
  const testing::RunResult run = testing::run_plan(testing::workload_plan('2', false));
  const std::string& page = run.files.at("solution.txt");
  const PageFont font = PageFont::find();
  const DrawingSetup setup{testing::paper_size_named("a4"), &font, std::nullopt};
  std::size_t bytes = 0;
  for (auto _ : bench) {
    const Picture picture = draw_page_picture(page, PictureFormat::pdf, setup);
    if (!picture.failure.empty()) {
      bench.SkipWithError(picture.failure.c_str());
      break;
    }
    bytes = picture.bytes.size();
    benchmark::DoNotOptimize(bytes);
  }
  bench.counters["pdf_bytes"] = static_cast<double>(bytes);
}

// The whole W2 run with both pages written as PDF files, in process; each
// run finds the font anew, as a program does.
void scripted_w2_run_pdf(benchmark::State& bench) {
  testing::Plan plan = testing::workload_plan('2', false);
  plan.puzzle_file = "puzzle.pdf";
  plan.solution_file = "solution.pdf";
  const testing::RunResult dry = testing::run_plan(plan);
  if (dry.status != 0 || dry.files.size() != 2 || dry.files.at("solution.pdf").rfind("%PDF-", 0) != 0) {
    bench.SkipWithError("the W2 script does not write both PDF pages");
    return;
  }
  testing::RunOptions options;
  options.screen_kept = 0;  // the screen goes nowhere
  std::size_t bytes = 0;
  for (auto _ : bench) {
    testing::RunResult run = testing::run_in_process(dry.input_read, options);
    bytes = run.files["puzzle.pdf"].size() + run.files["solution.pdf"].size();
    benchmark::DoNotOptimize(bytes);
  }
  bench.counters["pdf_bytes"] = static_cast<double>(bytes);
}

}  // namespace
}  // namespace lexiweave

using lexiweave::construction_pass;
using lexiweave::scripted_w2_run;
using lexiweave::scripted_w2_run_pdf;
using lexiweave::w2_page_to_pdf;

BENCHMARK_CAPTURE(construction_pass, W1_k, '1', false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(construction_pass, W1_p, '1', true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(construction_pass, W2_k, '2', false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(construction_pass, W2_p, '2', true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(construction_pass, W3_k, '3', false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(construction_pass, W3_p, '3', true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(scripted_w2_run, k, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(scripted_w2_run, p, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(w2_page_to_pdf)->Unit(benchmark::kMicrosecond);
BENCHMARK(scripted_w2_run_pdf)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
