// The rules of the program's own line editor at a terminal, apart from the
// terminal: it is fed the typed bytes one at a time and answers what each
// did to the line and what to echo. The caller reads the keyboard, shows
// the echo and acts on the line's end, the end-of-input key and the
// signal keys. The line holds only what the screen shows: printable ASCII
// and whole, valid UTF-8 characters other than the C1 controls.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/key_decoder.h"
#include "console/keys.h"

namespace lexiweave {

// What a typed byte does. A byte with no action is a character when it is
// printable and refused when it is a control.
enum class EditKey : unsigned char {
  none,
  erase,         // erases the last character
  erase_line,    // erases the whole line
  erase_word,    // erases the blanks before the cursor, then the word
  line_end,      // ends the line
  end_of_input,  // on an empty line: the end-of-input key; else refused
  interrupt,     // ends the run with its message
  quit,          // ends the run without one
  suspend,       // stops the program (job control)
};

// The keys that the terminal's own settings name; 0 is no key (the
// setting is undefined).
struct TerminalKeys {
  unsigned char interrupt = keys::control_c;
  unsigned char quit = keys::control_backslash;
  unsigned char suspend = keys::control_z;
  unsigned char end_of_file = keys::control_d;
  unsigned char erase = keys::erase;
  unsigned char kill = keys::control_u;
};

// The key assignments, byte by byte.
class EditKeys {
 public:
  EditKeys() { actions_.fill(EditKey::none); }
  // The terminal's keys; then Ctrl-H (erase), Ctrl-X (erase the line) and
  // Ctrl-W (erase a word) where the terminal gives them no other action;
  // byte 26 ends the input where there is no suspend key; CR and LF end
  // the line.
  static EditKeys from(const TerminalKeys& terminal);
  // As from() with the usual settings of a terminal.
  static EditKeys standard() { return from(TerminalKeys{}); }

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
  kept,          // a character added to the line
  erased,        // characters erased at the end of the line
  line_erased,   // every character erased
  line_ended,    // the line is done; line() holds it
  end_of_input,  // the end-of-input key on an empty line
  interrupt,     // the interrupt key
  quit,          // the quit key
  suspend,       // the suspend key
  refused,       // nothing changed: a key that is not kept, nothing to
                 // erase, or the line would pass its capacity
  pending,       // held as the start of a longer key; the next byte decides
};

struct EditStep {
  Edit edit;
  std::string echo;  // the bytes to show for it, exactly
};

// The columns a character of the line takes on the screen: wcwidth in the
// locale of LC_CTYPE, 1 where that does not know.
int display_width(std::string_view character);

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
  bool holding() const { return decoder_.holding(); }

  // The line so far; after line_ended, the whole line.
  const std::string& line() const { return line_; }
  // Starts a new line.
  void clear();
  // New key assignments, the line kept (the terminal's settings changed).
  void set_keys(const EditKeys& keys) { keys_ = keys; }

 private:
  EditStep act(const Key& key);
  EditStep steps_taken();
  // Erases the last character; its rub-out is added to echo.
  void erase_last(std::string& echo);

  EditKeys keys_;
  std::size_t capacity_;
  std::string line_;
  KeyDecoder decoder_;
};

}  // namespace lexiweave
