/*
 * Generates word lists by weighted letter draws and builds the benchmark plans from them. Each
 * workload has a fixed seed, so its words are the same in each run. Changing a seed, a weight or
 * the order of draws gives other words, and timings no longer compare with earlier ones.
 */
#include "support/word_workloads.h"

#include <algorithm>
#include <array>

#include "support/split_mix.h"

namespace lexiweave::testing {

namespace {

// Letter frequencies of English text, per ten thousand letters, A to Z.
constexpr std::array<int, 26> letter_weights = {
    817, 149, 278, 425, 1270, 223, 202, 609, 697, 15, 77, 403, 241,
    675, 751, 193, 10,  599, 633, 906, 276, 98,  236, 15, 197, 7,
};

char english_letter(SplitMix& random) {
  // Summed rather than written as 10000, because the rounded weights add up to 10002.
  static const int total = [] {
    int sum = 0;
    for (int w : letter_weights) sum += w;
    return sum;
  }();
  // Walks the weights, taking each off pick: 817 is past A, becomes 0 and gives B.
  int pick = random.between(0, total - 1);
  for (int i = 0; i < 26; ++i) {
    if (pick < letter_weights[i]) return static_cast<char>('A' + i);
    pick -= letter_weights[i];
  }
  return 'E';
}

}  // namespace

std::vector<std::string> distinct_words(std::uint64_t seed, int count, int min_letters,
                                        int max_letters) {
  SplitMix random{seed};
  std::vector<std::string> words;
  // Rejected words are drawn again, so the lengths must leave room for count words: 27 words of
  // one letter would never finish.
  while (static_cast<int>(words.size()) < count) {
    std::string word(static_cast<std::size_t>(random.between(min_letters, max_letters)), ' ');
    for (char& letter : word) letter = english_letter(random);
    // Searching both ways also catches equal words.
    const bool nested = std::any_of(words.begin(), words.end(), [&](const std::string& other) {
      return other.find(word) != std::string::npos || word.find(other) != std::string::npos;
    });
    if (!nested) words.push_back(std::move(word));
  }
  return words;
}

Plan workload_plan(char workload, bool edition_p) {
  Plan plan;
  plan.edition_p = edition_p;
  plan.heading = std::string("WORKLOAD W") + workload;
  std::vector<std::string> words;
  switch (workload) {
    case '1':
      plan.width_lines = {"12"};
      plan.length_lines = {"10"};
      words = distinct_words(1001, 8, 3, 8);
      break;
    case '2':
      plan.width_lines = {"40"};
      plan.length_lines = {"41"};
      words = distinct_words(1002, 100, 3, 12);
      break;
    default:
      plan.width_lines = {"40"};
      plan.length_lines = {"41"};
      words = distinct_words(1003, 60, 20, 40);
      break;
  }
  plan.count_lines = {std::to_string(words.size())};
  plan.word_lines = std::move(words);
  return plan;
}

}  // namespace lexiweave::testing
