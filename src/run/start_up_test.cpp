#include "run/start_up.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/memory_devices.h"

namespace lexiweave {
namespace {

TEST(KeyWaitSeed, CountsFrom1235AndWrapsAfter30001) {
  EXPECT_EQ(seed_after_polls(1), 1235);
  EXPECT_EQ(seed_after_polls(2), 1236);
  EXPECT_EQ(seed_after_polls(28767), 30001);
  EXPECT_EQ(seed_after_polls(28768), 1235);
  EXPECT_EQ(seed_after_polls(2 * 28767 + 5), 1239);
}

struct Started {
  std::int16_t seed;
  int next_key;
};

// The start-up wait on the terminal, and the key read after it.
Started start_on(Terminal& terminal) {
  MemoryDevices devices;
  Console console{terminal, devices, {}, Terminal::no_key};
  RunState state;
  RandomSource random;
  Run run{state, edition_k(), console, random};
  const std::int16_t seed = wait_for_key_seed(run);
  return {seed, read_key(console)};
}

// A terminal whose start key comes at the first look or after a given
// number of microseconds.
class WaitingTerminal final : public Terminal {
 public:
  explicit WaitingTerminal(std::int64_t wait) : wait_(wait) {}
  LineRead read_line(std::string& line) override {
    line.clear();
    return LineRead::ended;
  }
  int read_key() override { return 'k'; }
  int poll_key() override { return wait_ == 0 || waited_ ? 'k' : no_key; }
  std::int64_t wait_for_key() override {
    waited_ = true;
    return wait_;
  }
  bool input_ended() const override { return false; }
  void write(std::string_view) override {}

 private:
  std::int64_t wait_;
  bool waited_ = false;
};

TEST(StartUpWait, TheSeedCountsOneStepPerMicrosecondAndWraps) {
  struct Case {
    std::int64_t wait;
    int seed;
  };
  const Case cases[] = {{0, 1234},         {1, 1235},         {2, 1236},
                        {28766, 30000},    {28767, 30001},    {28768, 1235},
                        {28769, 1236},     {2 * 28767, 30001}, {60'000'000, 22039}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    WaitingTerminal terminal(c.wait);
    const Started started = start_on(terminal);
    EXPECT_EQ(started.seed, c.seed);
    EXPECT_EQ(started.next_key, 'k');
  }
  // Waits of different lengths within one round give different seeds.
  std::vector<std::int16_t> differing;
  for (const std::int64_t wait : {1000, 2000, 15000, 28000}) {
    WaitingTerminal terminal(wait);
    differing.push_back(start_on(terminal).seed);
  }
  for (std::size_t i = 1; i < differing.size(); ++i) EXPECT_NE(differing[i], differing[i - 1]);
}

}  // namespace
}  // namespace lexiweave
