/*
 * Runs the dialog in memory from start to end and makes the plans that drive it. run() sets a
 * Responder behind a LineTerminal and a SeededTerminal, and replay() feeds a fixed text to a
 * LineTerminal; both go through run_on, which gathers the outcome into a Result. The Responder
 * reads the same StringSink the terminal writes to and records each answer, so the text of one run
 * can be handed to replay(). varied_plan and workload_plan build plans from fixed seeds, and
 * fingerprint reduces a Result to one number for comparison.
 */
#include "support/screen_answers.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "console/byte_stream.h"
#include "console/line_terminal.h"
#include "support/memory_devices.h"
#include "support/string_streams.h"
#include "run/run_flow.h"

namespace lexiweave::scripted {

// The state advances by an odd constant, so it passes through all 2^64 values before repeating,
// whatever the seed, zero included. The shifts and multiplications scramble a copy and never feed
// back into the state.
std::uint64_t SplitMix::next() {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Both ends can come up, and hi must not be below lo. between(4, 10) takes the remainder by 7,
// which is 0 to 6, and adds 4. A range of one value still uses up a draw.
int SplitMix::between(int lo, int hi) {
  return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
}

namespace {

// Letter frequencies of English text, per ten thousand letters, A to Z.
constexpr std::array<int, 26> letter_weights = {
    817, 149, 278, 425, 1270, 223, 202, 609, 697, 15, 77, 403, 241,
    675, 751, 193, 10,  599, 633, 906, 276, 98,  236, 15, 197, 7,
};

// Walks the weights, taking each off the pick until the rest falls within one. A pick of 1000
// loses 817 for A and 149 for B, and the remaining 34 is below 278, so the letter is C.
char english_letter(SplitMix& random) {
  // Summed from the table because the rounded weights come to 10002, not 10000; a fixed 10000
  // would cut the last letter's share.
  static const int total = [] {
    int sum = 0;
    for (int w : letter_weights) sum += w;
    return sum;
  }();
  int pick = random.between(0, total - 1);
  for (int i = 0; i < 26; ++i) {
    if (pick < letter_weights[i]) return static_cast<char>('A' + i);
    pick -= letter_weights[i];
  }
  // Not reached, since pick starts below the sum of the weights; it only gives every path a return
  // value.
  return 'E';
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string_view last_line(std::string_view screen) {
  const std::size_t end = screen.rfind('\n');
  return end == std::string_view::npos ? screen : screen.substr(end + 1);
}

bool is_word_prompt(std::string_view line) {
  if (line.size() < 2 || line.back() != ' ') return false;
  return std::all_of(line.begin(), line.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

// Answers each question when the program waits for input: by then the
// terminal has flushed the question to the screen.
class Responder final : public ByteSource {
 public:
  Responder(const Plan& plan, const StringSink& screen, Result& result)
      : plan_(plan), screen_(screen), result_(result), style_{static_cast<std::uint64_t>(plan.polls) * 7919 + 17} {
    restarts_ = plan.restarts;
    repositions_ = plan.repositions;
  }

  // Serves one line across as many calls as the buffer needs, and consults the screen again only
  // after its last byte has gone out.
  std::size_t read_some(char* buffer, std::size_t size) override {
    if (at_ == line_.size()) {
      if (ended_) return 0;
      line_ = answer();
      at_ = 0;
      if (ended_) return 0;
      line_ += '\n';
      // Recorded whole, with its newline, before the first byte is delivered. An ended script adds
      // nothing, so the record holds just the lines that were offered.
      result_.answers += line_;
    }
    const std::size_t count = std::min(size, line_.size() - at_);
    std::copy_n(line_.data() + at_, count, buffer);
    at_ += count;
    return count;
  }

 private:
  static const std::string& take(const std::vector<std::string>& lines, std::size_t& next) {
    const std::string& line = lines[std::min(next, lines.size() - 1)];
    ++next;
    return line;
  }

  std::string yes() {
    static constexpr std::array<std::string_view, 3> forms = {"Y", "y", "yes"};
    return std::string(plan_.vary_keys ? forms[style_.between(0, 2)] : forms[0]);
  }
  // The empty form becomes a bare Enter once read_some adds the newline.
  std::string no() {
    static constexpr std::array<std::string_view, 4> forms = {"N", "n", "", "q"};
    return std::string(plan_.vary_keys ? forms[style_.between(0, 3)] : forms[0]);
  }

  std::string answer() {
    if (plan_.answer_limit >= 0 && answered_ == plan_.answer_limit) {
      ended_ = true;
      return {};
    }
    ++answered_;
    const std::string_view screen = screen_.bytes();
    if (ends_with(screen, "PRESS ANY KEY TO CONTINUE\r\n")) return "go";
    if (ends_with(screen, "WIDTH OF THE PUZZLE?\r\n")) return take(plan_.width_lines, width_);
    if (ends_with(screen, "LENGTH OF THE PUZZLE?\r\n")) return take(plan_.length_lines, length_);
    if (ends_with(screen, "NUMBER OF WORDS IN THE PUZZLE\r\n")) return take(plan_.count_lines, count_);
    if (ends_with(screen, "(80 CHARACTERS MAXIMUM!)\r\n")) return plan_.heading;
    // Looks at the whole last line rather than a fixed tail, because the number in the prompt
    // changes with each word.
    if (is_word_prompt(last_line(screen)))
      return word_ < plan_.word_lines.size() ? plan_.word_lines[word_++] : ".";
    if (ends_with(screen, "change a word? (Y or N)  "))
      return change_ < plan_.change_numbers.size() ? yes() : no();
    if (ends_with(screen, "number of word to change.  ")) return plan_.change_numbers[change_++];
    if (ends_with(screen, "(Y=yes, any other=no) ")) return plan_.encipher ? yes() : no();
    if (ends_with(screen, "DO YOU WANT ME TO START OVER? ")) return restarts_-- > 0 ? yes() : no();
    if (ends_with(screen, "R - TO REPOSITION; A - TO ABORT - ")) {
      // The counter drops at each visit and may go below zero, which still reads as used up.
      if (repositions_-- > 0) return plan_.vary_keys && style_.chance(50) ? "r" : "R";
      if (plan_.abort_at_approval) return "A";
      // With varied keys the approval may also be one of the no forms; none of them is R or A, the
      // two letters the question names.
      return plan_.vary_keys && style_.chance(50) ? no() : yes();
    }
    if (ends_with(screen, "put the puzzle in a file? (Y or N) "))
      return plan_.puzzle_file.empty() ? no() : yes();
    if (ends_with(screen, "put the solution in a file? (Y or N) "))
      return plan_.solution_file.empty() ? no() : yes();
    if (ends_with(screen, "to receive the puzzle.\r\n")) return plan_.puzzle_file;
    if (ends_with(screen, "to receive the solution.\r\n")) return plan_.solution_file;
    if (ends_with(screen, "copies of the puzzle do you want to print? ")) return plan_.puzzle_copies;
    if (ends_with(screen, "copies of the solution do you want to print? ")) return plan_.solution_copies;
    result_.unknown_question = std::string(last_line(screen));
    ended_ = true;
    return {};
  }

  const Plan& plan_;
  const StringSink& screen_;
  Result& result_;
  SplitMix style_;
  std::string line_;
  std::size_t at_ = 0;
  bool ended_ = false;
  int answered_ = 0;
  std::size_t width_ = 0, length_ = 0, count_ = 0, word_ = 0, change_ = 0;
  int restarts_ = 0, repositions_ = 0;
};

// Redirected input whose start-up key comes only after a given number of
// polls, so that in-process runs can be seeded like runs at a terminal.
class SeededTerminal final : public Terminal {
 public:
  SeededTerminal(LineTerminal& lines, std::int64_t polls) : lines_(lines), polls_(polls) {}

  LineRead read_line(std::string& line) override { return lines_.read_line(line); }
  int read_key() override { return lines_.read_key(); }
  // Holds the key back until wait_for_key has been called, so the program's first look finds
  // nothing. With polls_ at 0 the poll goes straight through.
  int poll_key() override {
    if (polls_ > 0 && !waited_) return no_key;
    return lines_.poll_key();
  }
  // Reports the planned count without polling or reading anything; the key stays in the input and
  // is there for the next poll.
  std::int64_t wait_for_key() override {
    waited_ = true;
    return polls_;
  }
  bool input_ended() const override { return lines_.input_ended(); }
  void write(std::string_view bytes) override { lines_.write(bytes); }
  void flush() override { lines_.flush(); }

 private:
  LineTerminal& lines_;
  std::int64_t polls_;
  bool waited_ = false;
};

// Leaves answers and unknown_question alone: the Responder writes them while the program runs, or
// replay() sets the answers beforehand.
void run_on(const Edition& edition, Terminal& terminal, const StringSink& screen,
            Result& result) {
  MemoryDevices devices;
  Console console{terminal, devices, {}, Terminal::no_key};
  auto state = std::make_unique<RunState>();
  RandomSource random;
  result.status = run_program(*state, edition, console, random);
  result.screen = screen.bytes();
  result.files = std::move(devices.files);
  result.printer_jobs = std::move(devices.printer_jobs);
}

}  // namespace

// Draws words until count of them are found in which none contains another; equal words count as
// contained. Once CATTLE is in the list CAT is dropped, and the other way round. The loop has no
// other exit, so the lengths must leave room for count such words: 27 words of one letter would
// never be found.
std::vector<std::string> distinct_words(std::uint64_t seed, int count, int min_letters,
                                        int max_letters) {
  SplitMix random{seed};
  std::vector<std::string> words;
  while (static_cast<int>(words.size()) < count) {
    std::string word(static_cast<std::size_t>(random.between(min_letters, max_letters)), ' ');
    for (char& letter : word) letter = english_letter(random);
    const bool nested = std::any_of(words.begin(), words.end(), [&](const std::string& other) {
      return other.find(word) != std::string::npos || word.find(other) != std::string::npos;
    });
    if (!nested) words.push_back(std::move(word));
  }
  return words;
}

const Edition& edition_of(const Plan& plan) { return plan.edition_p ? edition_p() : edition_k(); }

// Each object keeps a reference to those built before it, so the order of these declarations
// matters.
Result run(const Plan& plan) {
  Result result;
  StringSink screen;
  Responder source(plan, screen, result);
  LineTerminal lines(source, screen);
  SeededTerminal terminal(lines, plan.polls);
  run_on(edition_of(plan), terminal, screen, result);
  return result;
}

// No SeededTerminal stands in between, so the start key is there at the first look, as in a plan
// whose polls is 0.
Result replay(const Edition& edition, const std::string& answers) {
  StringSource source(answers);
  StringSink screen;
  LineTerminal terminal(source, screen);
  Result result;
  result.answers = answers;
  run_on(edition, terminal, screen, result);
  return result;
}

// Each draw moves the one generator on, so adding, dropping or reordering a draw changes all that
// follows for the same index. Odd indexes take edition_p and every fifth index has its key
// waiting: 15 has both, 10 only the waiting key.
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
  // The out-of-range answer goes in front, so the good one stays last and is the one take()
  // repeats.
  if (random.chance(10)) plan.width_lines.insert(plan.width_lines.begin(), random.chance(50) ? "41" : "3");
  if (random.chance(10)) plan.length_lines.insert(plan.length_lines.begin(), random.chance(50) ? "42" : "x");
  // Four in ten puzzles get 2 to 12 words, four get 13 to 50 and two get 51 to 100.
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
  // An ordinary word is never longer than either side: a width of 40, a length of 9 and a cap of
  // 12 give 9.
  const int longest = std::min({width, length, caps[static_cast<std::size_t>(random.between(0, 2))]});
  std::string alphabet = "ETAOINSHRDLUXCMWFGYPBVKJQZ";
  // Shuffles from the end, swapping each place with itself or an earlier one, so the cut below
  // keeps a random set of letters.
  for (std::size_t i = alphabet.size() - 1; i > 0; --i)
    std::swap(alphabet[i], alphabet[static_cast<std::size_t>(random.between(0, static_cast<int>(i)))]);
  alphabet.resize(static_cast<std::size_t>(letters));

  const int lines = count + random.between(0, 6);
  for (int i = 0; i < lines; ++i) {
    // One draw settles the kind of line: 1 and 2 a lone hyphen, 3 a period, 4 and 5 an overlong
    // word, 6 to 10 a normal length, 95 and up a word with other characters inside. Words up to 10
    // also start with a small x. A 3 on the very first line falls through and gives an overlong
    // word instead.
    const int kind = random.between(1, 100);
    if (kind <= 2) {
      plan.word_lines.push_back("-");
      continue;
    }
    if (kind == 3 && i > 0) {
      plan.word_lines.push_back(".");
      continue;
    }
    // Overlong is measured against the shorter side: a 12 by 10 grid gives 11 to 13 letters, of
    // which 11 and 12 still fit the width.
    const int n = kind <= 5 ? std::min(width, length) + random.between(1, 3) : random.between(1, longest);
    std::string word;
    for (int k = 0; k < n; ++k) word += alphabet[static_cast<std::size_t>(random.between(0, letters - 1))];
    if (kind <= 10) word[0] = 'x';  // n is at least 1
    // Splits the word in the middle: TENT becomes TE-1 NT, and a single T becomes -1 T.
    if (kind >= 95) word.insert(word.size() / 2, "-1 ");
    plan.word_lines.push_back(std::move(word));
  }
  if (random.chance(20)) {
    const int changes = random.between(1, 2);
    // The range reaches one past each end, so 0 and count + 1 turn up among the real word numbers.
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

// Any character but 1 and 2 gets the third set, though the heading shows the character given. The
// edition changes only the flag, never the words.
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
  // Counted before the move below, after which the size of words can't be relied on.
  plan.count_lines = {std::to_string(words.size())};
  plan.word_lines = std::move(words);
  return plan;
}

// The 64-bit FNV-1a hash over the status, the screen, the files and the printer jobs, in that
// order. The answers and the unknown question are left out, so runs fed differently can still
// compare equal.
std::uint64_t fingerprint(const Result& result) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  auto mix_byte = [&](unsigned char byte) {
    hash ^= byte;
    hash *= 0x100000001B3ULL;
  };
  // Each text is preceded by its length, so that no two sequences of texts
  // run together into the same bytes.
  auto mix = [&](std::string_view bytes) {
    // Writes the length as eight bytes, lowest first, whatever the machine's byte order: a length
    // of 3 gives 3 and seven zeros.
    for (std::size_t size = bytes.size(), i = 0; i < 8; ++i, size >>= 8)
      mix_byte(static_cast<unsigned char>(size & 0xFF));
    for (unsigned char byte : bytes) mix_byte(byte);
  };
  mix(std::to_string(result.status));
  mix(result.screen);
  for (const auto& [name, bytes] : result.files) {
    mix(name);
    mix(bytes);
  }
  for (const std::string& job : result.printer_jobs) mix(job);
  return hash;
}

}  // namespace lexiweave::scripted
