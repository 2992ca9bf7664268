// The whole dialog of either program over arbitrary input bytes, in-process:
// the redirected-input terminal over the bytes, page files and the printer
// in memory. The first byte picks the edition (odd: lexiweave-k, even:
// lexiweave-p; so a seed that starts with "k" or "p" says which); the rest
// is the script. Any crash, sanitizer report, broken rule of run_breach,
// or a dialog that keeps asking after its input has ended aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/in_process_run.h"
#include "support/run_invariants.h"

namespace {

using namespace lexiweave;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "dialog_fuzzer: %s\n", why.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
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
  return 0;
}
