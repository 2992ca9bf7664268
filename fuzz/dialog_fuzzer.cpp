// The whole dialog of either program over arbitrary input, in-process: the
// redirected-input terminal over the answers, page files and the printer in
// memory. The input also chooses the program, the seed (by the polls before
// the start-up key) and which page files and printer jobs fail, in the
// layout of tests/support/corpus_seeds.h. Any crash, sanitizer report,
// broken rule of run_breach (among them: a failed page file or job that the
// screen does not report exactly, or a report of one that did not fail), or
// a dialog that keeps asking after its input has ended aborts.
//
// A first byte from 128 up makes the rest a page for the picture drawing
// instead: byte % 3 picks PDF, SVG or PNG, bit 2 Letter instead of A4. The
// drawing must make its picture of any bytes, or say why not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/page_font.h"
#include "output/page_picture.h"
#include "support/corpus_seeds.h"
#include "support/in_process_run.h"
#include "support/paper_sizes.h"
#include "support/run_invariants.h"

namespace {

using namespace lexiweave;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "dialog_fuzzer: %s\n", why.c_str());
  std::abort();
}

void draw_bytes(const std::uint8_t* data, std::size_t size) {
  static constexpr PictureFormat formats[] = {PictureFormat::pdf, PictureFormat::svg, PictureFormat::png};
  const PageFont font = PageFont::find();
  if (!font.failure().empty()) fail("no font to draw in: " + font.failure());
  const DrawingSetup setup{testing::paper_size_named((data[0] & 4) != 0 ? "letter" : "a4"), &font, std::nullopt};
  const std::string page(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Picture picture = draw_page_picture(page, formats[data[0] % 3], setup);
  if (picture.failure.empty() == picture.bytes.empty()) fail("a picture both made and failed, or neither");
}

// True when the run drew a picture.
bool run_dialog(const std::uint8_t* data, std::size_t size) {
  testing::Seed input =
      testing::decode_dialog_input(std::string_view(reinterpret_cast<const char*>(data), size));
  testing::RunOptions options;
  options.edition = input.edition;
  options.polls = input.polls;
  options.faults = input.faults;
  options.read_budget = testing::reads_after_end_budget;
  // A run may print megabytes of construction trace; the end of the screen
  // holds its last message and what it said about its pages.
  options.screen_kept = 1 << 16;
  testing::RunResult run;
  try {
    run = testing::run_in_process(std::move(input.script), options);
  } catch (const testing::AskedForever&) {
    fail("the dialog keeps asking after the end of its input");
  }
  if (const std::string breach = testing::run_breach(run); !breach.empty()) fail(breach);
  for (const auto& file : run.files)
    if (picture_format(file.first) != PictureFormat::none) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  bool drew = true;
  if (data[0] >= 128)
    draw_bytes(data, size);
  else
    drew = run_dialog(data, size);
  // What fontconfig keeps for the process would count as this input's leak.
  if (drew) release_font_libraries();
  return 0;
}
