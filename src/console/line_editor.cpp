#include "console/line_editor.h"

namespace lexiweave {

namespace {

// Moves the cursor back over a character and blanks it.
constexpr std::string_view rub_out = "\b \b";

}  // namespace

EditKeys EditKeys::standard() {
  EditKeys keys;
  keys.assign(keys::backspace, EditKey::erase)
      .assign(keys::erase, EditKey::erase)
      .assign(keys::control_u, EditKey::erase_line)
      .assign(keys::control_x, EditKey::erase_line)
      .assign(keys::enter, EditKey::line_end)
      .assign(keys::line_feed, EditKey::line_end)
      .assign(keys::control_z, EditKey::end_of_input)
      .assign(keys::control_d, EditKey::end_of_input)
      .assign(keys::control_c, EditKey::interrupt);
  return keys;
}

void LineEditor::clear() {
  line_.clear();
  held_.clear();
}

EditStep LineEditor::erase_one() {
  if (line_.empty()) return {Edit::refused, {}};
  line_.pop_back();
  return {Edit::erased, std::string(rub_out)};
}

EditStep LineEditor::feed(unsigned char byte) {
  switch (keys_[byte]) {
    case EditKey::interrupt:
      return {Edit::interrupt, {}};
    case EditKey::erase:
      return erase_one();
    case EditKey::erase_line: {
      if (line_.empty()) return {Edit::refused, {}};
      std::string echo;
      for (; !line_.empty(); line_.pop_back()) echo += rub_out;
      return {Edit::line_erased, std::move(echo)};
    }
    case EditKey::line_end:
      return {Edit::line_ended, "\r\n"};
    case EditKey::end_of_input:
      // Only on an empty line; within a line the byte is kept as typed.
      if (line_.empty()) return {Edit::end_of_input, {}};
      break;
    case EditKey::character:
      break;
  }
  if (line_.size() >= capacity_) return {Edit::refused, {}};
  line_ += static_cast<char>(byte);
  return {Edit::kept, std::string(1, static_cast<char>(byte))};
}

EditStep LineEditor::wait_ran_out() {
  // Every key is one byte so far, so nothing is ever held here.
  held_.clear();
  return {Edit::refused, {}};
}

}  // namespace lexiweave
