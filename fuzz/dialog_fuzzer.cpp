// The whole dialog of either program over arbitrary input bytes, in-process:
// the redirected-input terminal over the bytes, page files and the printer
// in memory. The first byte picks the edition (odd: lexiweave-k, even:
// lexiweave-p; so a seed that starts with "k" or "p" says which); the rest
// is the script. Any crash, sanitizer report, broken rule of run_breach,
// or a dialog that keeps asking after its input has ended aborts.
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
#include "support/in_process_run.h"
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
  const DrawingSetup setup{paper_size_named((data[0] & 4) != 0 ? "letter" : "a4"), &font, std::nullopt};
  const std::string page(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Picture picture = draw_page_picture(page, formats[data[0] % 3], setup);
  if (picture.failure.empty() == picture.bytes.empty()) fail("a picture both made and failed, or neither");
}

// True when the run drew a picture.
bool run_dialog(const std::uint8_t* data, std::size_t size) {
  testing::RunOptions options;
  options.edition = (data[0] & 1) != 0 ? &edition_k() : &edition_p();
  options.read_budget = testing::reads_after_end_budget;
  // Only the last message is judged, and a run may print megabytes of
  // construction trace.
  options.screen_kept = 4096;
  testing::RunResult run;
  try {
    run = testing::run_in_process(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), options);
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
