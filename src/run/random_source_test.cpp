/*
 * Pins the generator to exact outputs for one seed and checks its bounds over a long run.
 */
#include "run/random_source.h"

#include <gtest/gtest.h>

namespace lexiweave {
namespace {

TEST(RandomSource, SeedOf1234GivesTheKnownValues) {
  RandomSource random;
  seed_random(random, 1234);
  // The first state is 1234 * 16807 = 20739838, whose low 16 bits are 30462.
  EXPECT_EQ(next_random(random), 30462);
  EXPECT_EQ(next_random(random), 7764);
  EXPECT_EQ(next_random(random), 12710);

  seed_random(random, 1234);
  // The same three draws, reduced: 30462 % 26 + 1 = 17.
  EXPECT_EQ(random_upto(random, 26), 17);
  EXPECT_EQ(random_upto(random, 26), 17);
  EXPECT_EQ(random_upto(random, 26), 23);
}

TEST(RandomSource, StaysInRange) {
  RandomSource random;
  seed_random(random, 30001);
  for (int i = 0; i < 100000; ++i) {
    const int v = next_random(random);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32768);
    // The modulus is prime, so a nonzero seed never reaches state 0.
    ASSERT_GE(random.state, 1);
    ASSERT_LE(random.state, 2147483646);
  }
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(random_upto(random, 1), 1);
}

}  // namespace
}  // namespace lexiweave
