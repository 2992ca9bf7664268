// The whole dialog of either program over arbitrary input bytes, in-process:
// the redirected-input terminal over the bytes, page files and the printer
// in memory. The first byte picks the edition (odd: lexiweave-k, even:
// lexiweave-p; so a seed that starts with "k" or "p" says which); the rest
// is the script. Any crash, sanitizer report, broken rule of run_breach,
// or a dialog that keeps asking after its input has ended aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bounded_input.h"
#include "console/line_terminal.h"
#include "support/memory_devices.h"
#include "run/run_flow.h"
#include "run_invariants.h"

namespace {

using namespace lexiweave;

// Keeps only the end of the screen output: a run may print megabytes of
// construction trace, and only its last message is judged.
class TailSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override {
    tail_ += bytes;
    if (tail_.size() > 2 * keep) tail_.erase(0, tail_.size() - keep);
  }
  std::string_view tail() const { return tail_; }

 private:
  static constexpr std::size_t keep = 4096;
  std::string tail_;
};

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "dialog_fuzzer: %s\n", why.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Edition& edition = (data[0] & 1) != 0 ? edition_k() : edition_p();
  const auto ask_forever = [] { fail("the dialog keeps asking after the end of its input"); };

  testing::BudgetedSource input(std::string(reinterpret_cast<const char*>(data) + 1, size - 1),
                                ask_forever);
  TailSink screen;
  LineTerminal lines(input, screen);
  testing::BudgetedTerminal terminal(lines, ask_forever);
  MemoryDevices devices;
  Console console{terminal, devices, {}, Terminal::no_key};
  const auto state = std::make_unique<RunState>();
  RandomSource random;

  const int status = run_program(*state, edition, console, random);

  testing::RunOutcome outcome;
  outcome.status = status;
  outcome.input_ended = terminal.input_ended();
  outcome.screen_tail = screen.tail();
  outcome.state = state.get();
  outcome.edition = &edition;
  outcome.devices = &devices;
  if (const std::string breach = testing::run_breach(outcome); !breach.empty()) fail(breach);
  return 0;
}
