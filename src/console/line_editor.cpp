/*
 * Turns typed bytes into changes of one line and the echo that keeps the screen in step with it.
 * Each byte, or the end of the short wait, goes to the decoder first; the keys that became whole
 * are then taken out and applied one by one through the key table. What enters the line is echoed
 * unchanged, and an erase echoes as many columns of rub-out as the character took, so line and
 * cursor move together.
 */
#include "console/line_editor.h"

#include <cwchar>

namespace lexiweave {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// U+0080 to U+009F: valid UTF-8, but controls that a terminal acts on (C2 9B
// starts a sequence as ESC [ does), nothing it shows.
bool is_c1_control(std::string_view character) {
  return character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xC2 &&
         static_cast<unsigned char>(character[1]) <= 0x9F;
}

// The code point of a whole, valid UTF-8 character.
char32_t code_point(std::string_view character) {
  const auto first = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return first;
  // The length tells how many low bits of the first byte carry the value: for two bytes 0x7F >> 2
  // is 0x1F, so C3 BC gives 3, then 3 * 64 + 0x3C = 0xFC.
  char32_t value = first & (0x7F >> character.size());
  for (std::size_t i = 1; i < character.size(); ++i)
    value = (value << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
  return value;
}

// A backspace only moves the cursor, so the columns are overwritten with blanks and the cursor is
// moved back once more.
std::string rub_out(int columns) {
  return std::string(columns, '\b') + std::string(columns, ' ') + std::string(columns, '\b');
}

}  // namespace

int display_width(std::string_view character) {
  if (character.size() == 1) return 1;
  const int width = ::wcwidth(static_cast<wchar_t>(code_point(character)));
  return width < 0 ? 1 : width;
}

EditKeys EditKeys::from(const TerminalKeys& terminal) {
  EditKeys keys;
  const auto is_terminal_key = [&](unsigned char byte) {
    return byte == terminal.interrupt || byte == terminal.quit || byte == terminal.suspend ||
           byte == terminal.end_of_file || byte == terminal.erase || byte == terminal.kill;
  };
  keys.assign(keys::enter, EditKey::line_end).assign(keys::line_feed, EditKey::line_end);
  const std::pair<unsigned char, EditKey> extras[] = {
      {keys::backspace, EditKey::erase},
      {keys::control_x, EditKey::erase_line},
      {keys::control_w, EditKey::erase_word},
  };
  for (const auto& [byte, action] : extras)
    if (!is_terminal_key(byte)) keys.assign(byte, action);
  if (terminal.suspend == 0 && !is_terminal_key(keys::control_z))
    keys.assign(keys::control_z, EditKey::end_of_input);
  // The terminal's own keys win over everything above.
  const std::pair<unsigned char, EditKey> own[] = {
      {terminal.kill, EditKey::erase_line},  {terminal.erase, EditKey::erase},
      {terminal.end_of_file, EditKey::end_of_input}, {terminal.suspend, EditKey::suspend},
      {terminal.quit, EditKey::quit},         {terminal.interrupt, EditKey::interrupt},
  };
  // Later rows overwrite earlier ones: if two settings name the same byte, interrupt wins over
  // quit, and kill gives way to all the others.
  for (const auto& [byte, action] : own)
    if (byte != 0) keys.assign(byte, action);
  return keys;
}

void LineEditor::clear() {
  line_.clear();
  decoder_.clear();
}

// The line must not be empty, since size() - 1 would wrap around. The width is measured before the
// bytes go.
void LineEditor::erase_last(std::string& echo) {
  std::size_t start = line_.size() - 1;
  while (start > 0 && is_continuation(line_[start])) --start;
  echo += rub_out(display_width(std::string_view(line_).substr(start)));
  line_.erase(start);
}

EditStep LineEditor::act(const Key& key) {
  if (key.kind == Key::Kind::character) {
    if (is_c1_control(key.bytes)) return {Edit::refused, {}};
    // A character is kept whole or not at all: at 510 of 511 bytes a two-byte one is refused,
    // though an ASCII letter would still fit.
    if (line_.size() + key.bytes.size() > capacity_) return {Edit::refused, {}};
    line_ += key.bytes;
    return {Edit::kept, key.bytes};
  }
  if (key.kind != Key::Kind::byte) return {Edit::refused, {}};

  const auto byte = static_cast<unsigned char>(key.bytes[0]);
  std::string echo;
  // The table is asked before the printable test, so a printable byte with an action is not typed.
  switch (keys_[byte]) {
    case EditKey::interrupt:
      return {Edit::interrupt, {}};
    case EditKey::quit:
      return {Edit::quit, {}};
    case EditKey::suspend:
      return {Edit::suspend, {}};
    case EditKey::line_end:
      return {Edit::line_ended, "\r\n"};
    case EditKey::end_of_input:
      // Only on an empty line; within a line it is refused.
      return {line_.empty() ? Edit::end_of_input : Edit::refused, {}};
    case EditKey::erase:
      if (line_.empty()) return {Edit::refused, {}};
      erase_last(echo);
      return {Edit::erased, std::move(echo)};
    case EditKey::erase_line:
      if (line_.empty()) return {Edit::refused, {}};
      while (!line_.empty()) erase_last(echo);
      return {Edit::line_erased, std::move(echo)};
    case EditKey::erase_word: {
      if (line_.empty()) return {Edit::refused, {}};
      while (!line_.empty() && line_.back() == ' ') erase_last(echo);
      while (!line_.empty() && line_.back() != ' ') erase_last(echo);
      // "one two" and two blanks loses five characters and leaves "one " (erased); "one" alone
      // leaves nothing (line_erased).
      return {line_.empty() ? Edit::line_erased : Edit::erased, std::move(echo)};
    }
    case EditKey::none:
      break;
  }
  if (byte < 0x20 || byte > 0x7E) return {Edit::refused, {}};  // tab and every control
  if (line_.size() >= capacity_) return {Edit::refused, {}};
  line_ += static_cast<char>(byte);
  return {Edit::kept, key.bytes};
}

EditStep LineEditor::steps_taken() {
  // At most two keys end at one byte, and then the first is a cut escape
  // sequence or byte, which is refused: the last key tells what happened.
  EditStep step{decoder_.holding() ? Edit::pending : Edit::refused, {}};
  Key key;
  while (decoder_.take(key)) {
    EditStep next = act(key);
    // Only the last edit is reported, but the echo of the keys before it must still reach the
    // screen.
    next.echo = step.echo + next.echo;
    step = std::move(next);
  }
  // The byte that cuts one key may start another: after ESC [ 1, a new ESC gets the old sequence
  // refused and is itself held, so the caller must use the short wait again.
  if (step.edit == Edit::refused && decoder_.holding()) step.edit = Edit::pending;
  return step;
}

EditStep LineEditor::feed(unsigned char byte) {
  decoder_.feed(byte);
  return steps_taken();
}

EditStep LineEditor::wait_ran_out() {
  decoder_.wait_ran_out();
  return steps_taken();
}

}  // namespace lexiweave
