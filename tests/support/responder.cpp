/*
 * Plays a whole dialog in memory by matching the tail of the screen text against the questions it
 * knows and answering from a Plan. run_plan hands one RunResult both to the run, which fills its
 * screen, and to the Responder, which reads that screen each time it needs a new line. Control
 * therefore alternates: the program writes a question, asks for bytes, and read_some picks the
 * answer at that moment.
 */
#include "support/responder.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "support/split_mix.h"

namespace lexiweave::testing {

namespace {

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string_view last_line(std::string_view screen) {
  const std::size_t end = screen.rfind('\n');
  return end == std::string_view::npos ? screen : screen.substr(end + 1);
}

// True for digits followed by exactly one space: "12 " passes, while a lone space, an empty line
// and a question ending in two spaces do not.
bool is_word_prompt(std::string_view line) {
  if (line.size() < 2 || line.back() != ' ') return false;
  return std::all_of(line.begin(), line.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

// Answers each question when the program waits for input: by then the
// terminal has flushed the question to the screen.
class Responder final : public ByteSource {
 public:
  // The seed depends on polls alone, so a repeated plan varies its keys in the same way.
  Responder(const Plan& plan, const std::string& screen)
      : plan_(plan), screen_(screen), style_{static_cast<std::uint64_t>(plan.polls) * 7919 + 17} {
    restarts_ = plan.restarts;
    repositions_ = plan.repositions;
  }

  // Asks for a new answer only when the last line is used up, so a small buffer gets it in pieces:
  // "12\n" read two bytes at a time comes as "12", then "\n". Returning 0 means the end of input.
  std::size_t read_some(char* buffer, std::size_t size) override {
    if (at_ == line_.size()) {
      if (ended_) return 0;
      line_ = answer();
      at_ = 0;
      // Without this second test the empty text of an ended script would go out as a bare Enter.
      if (ended_) return 0;
      line_ += '\n';
    }
    const std::size_t count = std::min(size, line_.size() - at_);
    std::copy_n(line_.data() + at_, count, buffer);
    at_ += count;
    return count;
  }

  const std::string& unknown_question() const { return unknown_question_; }

 private:
  // Needs a list with at least one line. {"3", "12"} gives 3, 12, 12 and so on.
  static const std::string& take(const std::vector<std::string>& lines, std::size_t& next) {
    const std::string& line = lines[std::min(next, lines.size() - 1)];
    ++next;
    return line;
  }

  std::string yes() {
    static constexpr std::array<std::string_view, 3> forms = {"Y", "y", "yes"};
    return std::string(plan_.vary_keys ? forms[style_.between(0, 2)] : forms[0]);
  }
  std::string no() {
    static constexpr std::array<std::string_view, 4> forms = {"N", "n", "", "q"};
    return std::string(plan_.vary_keys ? forms[style_.between(0, 3)] : forms[0]);
  }

  std::string answer() {
    // A limit of 3 lets three answers out and ends the input at the fourth request; 0 ends it at
    // the first.
    if (plan_.answer_limit >= 0 && answered_ == plan_.answer_limit) {
      ended_ = true;
      return {};
    }
    ++answered_;
    const std::string_view screen = screen_;
    if (ends_with(screen, "PRESS ANY KEY TO CONTINUE\r\n")) return "go";
    if (ends_with(screen, "WIDTH OF THE PUZZLE?\r\n")) return take(plan_.width_lines, width_);
    if (ends_with(screen, "LENGTH OF THE PUZZLE?\r\n")) return take(plan_.length_lines, length_);
    if (ends_with(screen, "NUMBER OF WORDS IN THE PUZZLE\r\n")) return take(plan_.count_lines, count_);
    if (ends_with(screen, "(80 CHARACTERS MAXIMUM!)\r\n")) return plan_.heading;
    if (is_word_prompt(last_line(screen)))
      return word_ < plan_.word_lines.size() ? plan_.word_lines[word_++] : ".";
    if (ends_with(screen, "change a word? (Y or N)  "))
      return change_ < plan_.change_numbers.size() ? yes() : no();
    // Only this question moves change_ on; the yes or no before it just looks whether a number is
    // left.
    if (ends_with(screen, "number of word to change.  ")) return plan_.change_numbers[change_++];
    if (ends_with(screen, "(Y=yes, any other=no) ")) return plan_.encipher ? yes() : no();
    if (ends_with(screen, "DO YOU WANT ME TO START OVER? ")) return restarts_-- > 0 ? yes() : no();
    if (ends_with(screen, "R - TO REPOSITION; A - TO ABORT - ")) {
      if (repositions_-- > 0) return plan_.vary_keys && style_.chance(50) ? "r" : "R";
      if (plan_.abort_at_approval) return "A";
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
    // Ending the input here lets the run finish instead of feeding it a guess.
    unknown_question_ = std::string(last_line(screen));
    ended_ = true;
    return {};
  }

  const Plan& plan_;
  // Held as a reference, since the text grows during the run; views into it last no longer than
  // one answer.
  const std::string& screen_;
  std::string unknown_question_;
  SplitMix style_;
  std::string line_;
  std::size_t at_ = 0;
  bool ended_ = false;
  int answered_ = 0;
  std::size_t width_ = 0, length_ = 0, count_ = 0, word_ = 0, change_ = 0;
  int restarts_ = 0, repositions_ = 0;
};

}  // namespace

const Edition& edition_of(const Plan& plan) { return plan.edition_p ? edition_p() : edition_k(); }

RunResult run_plan(const Plan& plan, std::string* unknown_question) {
  RunResult result;
  Responder responder(plan, result.screen);
  RunOptions options;
  options.edition = &edition_of(plan);
  options.polls = plan.polls;
  run_in_process(result, responder, options);
  // Assigned even when empty, which clears text left from an earlier run.
  if (unknown_question != nullptr) *unknown_question = responder.unknown_question();
  return result;
}

}  // namespace lexiweave::testing
