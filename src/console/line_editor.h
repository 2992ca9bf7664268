// The rules of the program's own line editor at a terminal, apart from the
// terminal: it is fed the typed bytes one at a time and answers what each
// did to the line and what to echo. The caller reads the keyboard, shows
// the echo and acts on the line's end, the end-of-input key and the
// interrupt.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/keys.h"

namespace lexiweave {

// What a typed byte does in a line.
enum class EditKey : unsigned char {
  character,     // kept in the line
  erase,         // erases the last character
  erase_line,    // erases the whole line
  line_end,      // ends the line
  end_of_input,  // on an empty line: the end-of-input key; else a character
  interrupt,     // ends the run
};

// The key assignments, byte by byte. Every byte not named is a character.
class EditKeys {
 public:
  EditKeys() { actions_.fill(EditKey::character); }
  // Backspace and DEL erase, Ctrl-U and Ctrl-X erase the line, CR and LF
  // end it, Ctrl-Z and Ctrl-D are the end-of-input key, Ctrl-C interrupts.
  static EditKeys standard();

  EditKeys& assign(unsigned char byte, EditKey action) {
    actions_[byte] = action;
    return *this;
  }
  EditKey operator[](unsigned char byte) const { return actions_[byte]; }

 private:
  std::array<EditKey, 256> actions_;
};

// What one byte did.
enum class Edit {
  kept,          // added to the line
  erased,        // the last character erased
  line_erased,   // every character erased
  line_ended,    // the line is done; line() holds it
  end_of_input,  // the end-of-input key on an empty line
  interrupt,     // the interrupt key
  refused,       // nothing changed: nothing to erase, or the line is full
  pending,       // held as the start of a longer key; the next byte decides
};

struct EditStep {
  Edit edit;
  std::string echo;  // the bytes to show for it, exactly
};

class LineEditor {
 public:
  explicit LineEditor(const EditKeys& keys, std::size_t capacity = max_line)
      : keys_(keys), capacity_(capacity) {}

  EditStep feed(unsigned char byte);
  // The short wait for the byte after a pending one ran out: what was held
  // stands on its own.
  EditStep wait_ran_out();
  // Whether a byte is held (feed answered pending), so that the caller
  // waits only briefly for the next one.
  bool holding() const { return !held_.empty(); }

  // The line so far; after line_ended, the whole line.
  const std::string& line() const { return line_; }
  // Starts a new line.
  void clear();

 private:
  EditStep erase_one();

  EditKeys keys_;
  std::size_t capacity_;
  std::string line_;
  std::string held_;  // the bytes of a key not yet whole
};

}  // namespace lexiweave
