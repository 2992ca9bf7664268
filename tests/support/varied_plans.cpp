/*
 * Turns a run number into a plan: edition and heading come straight from the number, the other
 * varied settings from one generator seeded with it. The draws form a single sequence, so adding,
 * dropping or moving one changes what is drawn after it for the same index. Grid size and word
 * count come first because the word lengths, word lines and change numbers depend on them.
 */
#include "support/varied_plans.h"

#include <algorithm>
#include <array>
#include <string>

#include "support/split_mix.h"

namespace lexiweave::testing {

Plan varied_plan(int index) {
  SplitMix random{static_cast<std::uint64_t>(index) * 1000003 + 11};
  Plan plan;
  plan.edition_p = index % 2 == 1;
  plan.polls = index % 5 == 0 ? 0 : random.between(1, 40000);
  plan.vary_keys = random.chance(50);

  // A quarter of the puzzles are crowded: small grids where many words
  // meet the can't-fit question.
  const bool crowded = random.chance(25);
  const int width = random.between(4, crowded ? 10 : 40);
  const int length = random.between(4, crowded ? 10 : 41);
  plan.width_lines = {std::to_string(width)};
  plan.length_lines = {std::to_string(length)};
  // 41 and 3 lie just outside the 4 to 40 drawn above. The drawn width stays last, and the last
  // line is the one given again, so the question still gets a usable answer.
  if (random.chance(10)) plan.width_lines.insert(plan.width_lines.begin(), random.chance(50) ? "41" : "3");
  if (random.chance(10)) plan.length_lines.insert(plan.length_lines.begin(), random.chance(50) ? "42" : "x");
  const int size_class = random.between(1, 10);
  const int count = size_class <= 4 ? random.between(2, 12)
                    : size_class <= 8 ? random.between(13, 50)
                                      : random.between(51, 100);
  plan.count_lines = {std::to_string(count)};
  if (random.chance(5)) plan.count_lines.insert(plan.count_lines.begin(), random.chance(50) ? "1" : "101");
  plan.heading = "PUZZLE " + std::to_string(index);

  // Few letters and short words make many crossings and many refused
  // duplicates; long words over all letters rarely cross and often do
  // not fit.
  static constexpr std::array<int, 4> alphabets = {3, 6, 12, 26};
  static constexpr std::array<int, 3> caps = {5, 12, 40};
  const int letters = alphabets[static_cast<std::size_t>(random.between(0, 3))];
  // No longer than the shorter side: width 30, length 8 and cap 12 give 8.
  const int longest = std::min({width, length, caps[static_cast<std::size_t>(random.between(0, 2))]});
  std::string alphabet = "ETAOINSHRDLUXCMWFGYPBVKJQZ";
  // Shuffled by hand, as std::shuffle may give another order with another standard library; the
  // resize then keeps a random set of letters.
  for (std::size_t i = alphabet.size() - 1; i > 0; --i)
    std::swap(alphabet[i], alphabet[static_cast<std::size_t>(random.between(0, static_cast<int>(i)))]);
  alphabet.resize(static_cast<std::size_t>(letters));

  const int lines = count + random.between(0, 6);
  for (int i = 0; i < lines; ++i) {
    const int kind = random.between(1, 100);
    if (kind <= 2) {
      plan.word_lines.push_back("-");
      continue;
    }
    // On the first line a 3 falls through and makes an overlong word instead, so the list never
    // opens with the end mark.
    if (kind == 3 && i > 0) {
      plan.word_lines.push_back(".");
      continue;
    }
    // Kinds up to 5 run one to three letters past the shorter side.
    const int n = kind <= 5 ? std::min(width, length) + random.between(1, 3) : random.between(1, longest);
    std::string word;
    for (int k = 0; k < n; ++k) word += alphabet[static_cast<std::size_t>(random.between(0, letters - 1))];
    if (kind <= 10) word[0] = 'x';  // n is at least 1
    // Puts a digit, a hyphen and a space inside the word: ABCD becomes AB-1 CD.
    if (kind >= 95) word.insert(word.size() / 2, "-1 ");
    plan.word_lines.push_back(std::move(word));
  }
  if (random.chance(20)) {
    const int changes = random.between(1, 2);
    for (int i = 0; i < changes; ++i) plan.change_numbers.push_back(std::to_string(random.between(0, count + 1)));
  }
  plan.encipher = random.chance(50);
  if (random.chance(crowded ? 70 : 30)) plan.restarts = random.between(1, 3);
  if (random.chance(20)) plan.repositions = random.between(1, 2);
  plan.abort_at_approval = random.chance(4);
  if (random.chance(15)) plan.puzzle_file = random.chance(30) ? "CON:" : "";
  if (random.chance(15)) plan.solution_file = "";
  if (random.chance(10)) plan.puzzle_copies = std::to_string(random.between(1, 2));
  if (random.chance(10)) plan.solution_copies = std::to_string(random.between(1, 2));
  if (random.chance(3)) plan.answer_limit = random.between(1, 30);
  return plan;
}

}  // namespace lexiweave::testing
