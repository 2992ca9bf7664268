/*
 * Checks the key drawing with scripted draws, whose keys can be worked out by hand, and with
 * seeded random ones, where only the rules of a key can be checked. The display list tests then
 * run the whole cipher question on typed answers and compare the screen, the list and the random
 * state.
 */
#include "cipher/substitution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/step_fixture.h"

namespace lexiweave {
namespace {

// Gives the listed values in turn and counts the draws.
struct ListedDraws {
  std::vector<int> values;
  std::size_t used = 0;
  // at() throws once the list runs out, so a drawing that asks for too many values fails the test.
  int operator()() { return values.at(used++); }
};

std::vector<int> run_of(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

std::string mapped_alphabet(const SubstitutionKey& key) {
  std::string out;
  for (int c = 1; c <= 26; ++c) out += static_cast<char>(64 + key[c]);
  return out;
}

std::vector<int> concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SubstitutionKey, WorkedDraws) {
  struct Case {
    std::vector<int> draws;
    std::size_t draws_used;
    const char* alphabet;
  };
  // In the first case B refuses 2 (itself) and 1 (taken by A), then takes 3; each later letter up
  // to Y takes its successor, and Z is left with 2. In the third, Y gets 2 and nobody 26, so those
  // 25 draws are thrown away and a second pass takes 25 more.
  const Case cases[] = {
      {concat({1, 2, 1}, run_of(3, 26)), 27, "ACDEFGHIJKLMNOPQRSTUVWXYZB"},
      {run_of(2, 26), 25, "BCDEFGHIJKLMNOPQRSTUVWXYZA"},
      {concat(concat(concat({1}, run_of(3, 25)), {2}), run_of(2, 26)), 50,
       "BCDEFGHIJKLMNOPQRSTUVWXYZA"},
  };
  for (const Case& c : cases) {
    ListedDraws draws{c.draws};
    // The draws go in by reference, so their count can be read afterwards.
    const SubstitutionKey key = draw_substitution_key(draws);
    EXPECT_EQ(mapped_alphabet(key), c.alphabet);
    EXPECT_EQ(draws.used, c.draws_used);
  }
}

TEST(SubstitutionKey, EnciphersLetterByLetter) {
  // These draws move each letter one on, with Z wrapping round to A.
  ListedDraws draws{run_of(2, 26)};
  const SubstitutionKey key = draw_substitution_key(draws);
  const std::pair<const char*, const char*> cases[] = {{"CAT", "DBU"}, {"HELLO", "IFMMP"}, {"ZA", "AB"}};
  for (const auto& [plain, cipher] : cases) {
    Word word;
    word.assign(plain);
    encipher(key, word);
    EXPECT_EQ(word.text(), cipher);
  }
}

TEST(SubstitutionKey, EveryDrawnKeyIsAPermutationWithoutFixedLettersBeyondA) {
  for (int seed = 1; seed < 3000; seed += 7) {
    RandomSource random;
    seed_random(random, static_cast<std::int16_t>(seed));
    const SubstitutionKey key = draw_substitution_key([&] { return random_upto(random, 26); });
    std::vector<bool> seen(27, false);
    for (int c = 1; c <= 26; ++c) {
      ASSERT_GE(key[c], 1);
      ASSERT_LE(key[c], 26);
      ASSERT_FALSE(seen[key[c]]) << "seed " << seed;
      seen[key[c]] = true;
      if (c >= 2) {
        ASSERT_NE(key[c], c) << "seed " << seed;
      }
    }
    ASSERT_NE(key[26], 26);
  }
}

TEST(DisplayList, YesEnciphersEveryWordInEntryOrderOtherKeysCopy) {
  for (const char* answer : {"Y", "y", "n", "", "\x1b"}) {
    testing::StepFixture f(std::string(answer) + "\n");
    f.state.word_count = 3;
    for (int i = 0; i < 3; ++i) f.state.placement_list[i].assign(i == 0 ? "CAT" : i == 1 ? "ACT" : "TIGER");
    seed_random(f.random, 1234);
    prepare_display_list(f.run);
    const bool yes = answer[0] == 'Y' || answer[0] == 'y';
    // Escape is expected to leave no echo; for the empty answer, answer[0] is the terminating
    // zero, which also adds nothing.
    EXPECT_EQ(f.text(), std::string("DO YOU WANT TO ENCRYPT THE WORD LIST? (Y=yes, any other=no) ") +
                            (answer[0] >= 32 ? answer : "") + "\n");
    if (!yes) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(f.state.display_list[i].text(), f.state.placement_list[i].text());
      EXPECT_EQ(f.random.state, 1234) << "no draw for a plain list";
      continue;
    }
    const std::string cat(f.state.display_list[0].text()), act(f.state.display_list[1].text());
    EXPECT_EQ(cat.size(), 3u);
    // One key serves the whole list, so swapping the first two letters of the enciphered CAT must
    // give the enciphered ACT.
    EXPECT_EQ(std::string({cat[1], cat[0], cat[2]}), act);
    // Holds for any seed, since only A may stand for itself.
    EXPECT_NE(cat, "CAT");
  }
}

TEST(DisplayList, NoWordsStillAsksAndDraws) {
  testing::StepFixture f("Y\n");
  seed_random(f.random, 1234);
  prepare_display_list(f.run);
  // The key is drawn before the loop over the words, so a yes moves the random state even with
  // none.
  EXPECT_NE(f.random.state, 1234);
  EXPECT_TRUE(f.state.display_list[0].empty());
}

}  // namespace
}  // namespace lexiweave
