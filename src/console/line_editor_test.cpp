/*
 * Checks the line editor without a terminal: a table of typed bytes with the expected line and
 * echo, a table of terminal settings with the action a byte gets from them, and a long random run.
 * Each table row builds its own editor or key table, so rows do not depend on one another. Tests
 * that measure wide characters or decode UTF-8 use a fixture that sets the locale for them. The
 * random run judges line and echo with helpers of its own, which share only the width function
 * with the editor.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

namespace lexiweave {
namespace {

// The echo that erases one column: back, blank, back. The next one does the same for a character
// two columns wide.
const std::string rub = "\b \b";
const std::string rub_wide = "\b\b  \b\b";

std::string times(int count, const std::string& text) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// Display widths are the locale's; these rows know those of C.UTF-8.
class LineEditorTest : public ::testing::Test {
 protected:
  // The name is copied into a string because a later setlocale() may overwrite the text the
  // pointer refers to; the destructor needs it to restore the locale for the tests that follow.
  LineEditorTest() : before_(std::setlocale(LC_CTYPE, nullptr)) {
    // A failed setlocale() changes nothing, so the second name is tried when the system lacks the
    // first.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
  }
  ~LineEditorTest() override { std::setlocale(LC_CTYPE, before_.c_str()); }

 private:
  std::string before_;
};

// Typed bytes fed one at a time, and what the editor made of them: the last
// answer, the line and everything echoed.
struct EditRule {
  const char* name;
  std::string typed;
  // Only the answer to the final byte; a refusal earlier in the row shows in the line and echo
  // alone.
  Edit last;
  std::string line;
  std::string echo;
};

// Some literals are split because a hex escape takes in every hex digit after it: "\x18" "d" is
// two bytes, while "\x18d" would be one escape. The rows copy rub and rub_wide, which must stay
// above this table, as objects in one file are initialized in the order they are written. Where
// several characters are erased, the last one typed goes first: a wide character and then a narrow
// one echo rub before rub_wide.
const EditRule rules[] = {
    {"enter", "tiger\r", Edit::line_ended, "tiger", "tiger\r\n"},
    {"line feed", "tiger\n", Edit::line_ended, "tiger", "tiger\r\n"},
    {"empty line", "\r", Edit::line_ended, "", "\r\n"},
    {"a character", "t", Edit::kept, "t", "t"},
    {"backspace", "ab\bc\r", Edit::line_ended, "ac", "ab" + rub + "c\r\n"},
    {"delete", "ab\x7f\x7f", Edit::erased, "", "ab" + rub + rub},
    {"delete, then more", "ab\x7f\x7f" "c\r", Edit::line_ended, "c", "ab" + rub + rub + "c\r\n"},
    {"erase on an empty line", "\b", Edit::refused, "", ""},
    {"erase on an empty line, then more", "\b\x7fx\r", Edit::line_ended, "x", "x\r\n"},
    {"ctrl-x", "abc\x18", Edit::line_erased, "", "abc" + rub + rub + rub},
    {"ctrl-x, then more", "abc\x18" "d\r", Edit::line_ended, "d", "abc" + rub + rub + rub + "d\r\n"},
    {"ctrl-u", "abc\x15" "d\r", Edit::line_ended, "d", "abc" + rub + rub + rub + "d\r\n"},
    {"ctrl-u on an empty line", "\x15", Edit::refused, "", ""},
    {"ctrl-d first", "\x04", Edit::end_of_input, "", ""},
    {"ctrl-d on a line erased to nothing", "ab\b\b\x04", Edit::end_of_input, "", "ab" + rub + rub},
    {"ctrl-d within a line is refused", "a\x04" "b\r", Edit::line_ended, "ab", "ab\r\n"},
    {"ctrl-z is the suspend key", "a\x1a", Edit::suspend, "a", "a"},
    {"ctrl-\\ is the quit key", "a\x1c", Edit::quit, "a", "a"},
    {"tab and other control bytes are refused", "a\t\x01\x07\x0c\x1f" "b\r", Edit::line_ended, "ab", "ab\r\n"},
    {"an arrow in a line stores nothing", "tige\x1b[Dr\r", Edit::line_ended, "tiger", "tiger\r\n"},
    {"up, home, end, PC delete, F1, F5, F12 and Alt-x are refused",
     "a\x1b[A\x1b[H\x1b[F\x1b[3~\x1bOP\x1b[15~\x1b[24~\x1bx" "b\r", Edit::line_ended, "ab", "ab\r\n"},
    {"an escape sequence with parameters", "a\x1b[1;5C" "b", Edit::kept, "ab", "ab"},
    {"a cut escape sequence, then a key", "a\x1b[1\r", Edit::line_ended, "a", "a\r\n"},
    {"alt with a letter beyond ASCII", "a\x1b\xc3\xbc" "b", Edit::kept, "ab", "ab"},
    {"UTF-8 kept whole", "\xc3\xbc\xe4\xb8\xad\xf0\x9f\x98\x80\r", Edit::line_ended,
     "\xc3\xbc\xe4\xb8\xad\xf0\x9f\x98\x80", "\xc3\xbc\xe4\xb8\xad\xf0\x9f\x98\x80\r\n"},
    {"erase takes the whole character", "a\xc3\xbc\x7f", Edit::erased, "a", "a\xc3\xbc" + rub},
    {"erase of a wide character goes back two columns", "a\xe4\xb8\xad\x7f", Edit::erased, "a",
     "a\xe4\xb8\xad" + rub_wide},
    {"erase of a wide emoji", "\xf0\x9f\x98\x80\b", Edit::erased, "", "\xf0\x9f\x98\x80" + rub_wide},
    {"invalid bytes are refused", "a\xff\x80\xc0\xaf\xc3(\xed\xa0\x80\xf4\x90\x80\x80\xf5" "b", Edit::kept,
     "a(b", "a(b"},
    {"a byte above 127 alone is refused", "\xe9\r", Edit::line_ended, "", "\r\n"},
    {"C1 controls in UTF-8 are refused, the letters beside them kept",
     "a\xc2\x9b" "1m\xc2\x80\xc2\x9f\xc2\xa0\r", Edit::line_ended, "a1m\xc2\xa0", "a1m\xc2\xa0\r\n"},
    {"ctrl-x with wide characters", "\xe4\xb8\xad\xc3\xbc\x18", Edit::line_erased, "",
     "\xe4\xb8\xad\xc3\xbc" + rub + rub_wide},
    {"ctrl-w erases the blanks, then the word", "one two  \x17", Edit::erased, "one ",
     "one two  " + times(5, rub)},
    {"ctrl-w on the first word", "one\x17", Edit::line_erased, "", "one" + times(3, rub)},
    {"ctrl-w on an empty line", "\x17", Edit::refused, "", ""},
    {"ctrl-c", "ab\x03", Edit::interrupt, "ab", "ab"},
    {"511 kept", std::string(511, 'w'), Edit::kept, std::string(511, 'w'), std::string(511, 'w')},
    {"the 512th refused", std::string(512, 'w'), Edit::refused, std::string(511, 'w'), std::string(511, 'w')},
    {"511 kept of 600", std::string(600, 'w') + "\r", Edit::line_ended, std::string(511, 'w'),
     std::string(511, 'w') + "\r\n"},
    {"erase after the limit", std::string(600, 'w') + "\bz\r", Edit::line_ended, std::string(510, 'w') + "z",
     std::string(511, 'w') + rub + "z\r\n"},
    {"line keys work at the limit", std::string(600, 'w') + "\x15" "a", Edit::kept, "a",
     std::string(511, 'w') + times(511, rub) + "a"},
    {"a character that would pass 511 bytes is refused", std::string(510, 'w') + "\xc3\xbc", Edit::refused,
     std::string(510, 'w'), std::string(510, 'w')},
    {"a character that fills 511 bytes is kept", std::string(509, 'w') + "\xc3\xbc", Edit::kept,
     std::string(509, 'w') + "\xc3\xbc", std::string(509, 'w') + "\xc3\xbc"},
};

TEST_F(LineEditorTest, Rules) {
  for (const EditRule& rule : rules) {
    SCOPED_TRACE(rule.name);
    LineEditor editor(EditKeys::standard());
    std::string echo;
    Edit last = Edit::refused;
    for (const char byte : rule.typed) {
      // The cast keeps bytes above 127 in the range 128 to 255 where char is signed.
      const EditStep step = editor.feed(static_cast<unsigned char>(byte));
      last = step.edit;
      echo += step.echo;
    }
    EXPECT_EQ(last, rule.last);
    EXPECT_EQ(editor.line(), rule.line);
    EXPECT_EQ(echo, rule.echo);
    // Each row must end on a whole key; one that stopped inside a sequence or a character would
    // fail here.
    EXPECT_FALSE(editor.holding());
  }
}

// The assignments are data: a byte given another action does that, and a
// byte without one is kept when printable and refused when a control.
TEST(LineEditor, KeysAreAssigned) {
  EditKeys keys;  // nothing assigned
  keys.assign('#', EditKey::erase).assign('!', EditKey::line_end);
  LineEditor editor(keys);
  std::string echo;
  // Step by step: "ab" is kept, DEL is refused because this table gives it no action, '#' erases
  // the b, bytes 3 and CR are refused as plain controls, and '!' ends the line. The one character
  // erased is ASCII and so one column wide in any locale, which is why the fixture is not needed.
  for (const char byte : std::string("ab\x7f#\x03\r!")) echo += editor.feed(static_cast<unsigned char>(byte)).echo;
  EXPECT_EQ(editor.line(), "a");
  EXPECT_EQ(echo, "ab" + rub + "\r\n");
}

// The terminal's own keys (stty) name the actions, and win over the fixed
// Ctrl-H, Ctrl-X and Ctrl-W; an undefined key (0) leaves its action
// without a key; byte 26 ends the input only without a suspend key.
struct KeyRule {
  const char* name;
  TerminalKeys terminal;
  unsigned char byte;
  EditKey action;
};

// The pointer to member picks the one setting to change; the others keep their usual values. So
// with(&TerminalKeys::erase, 8) moves erase to Ctrl-H, and DEL is left without an action.
TerminalKeys with(unsigned char TerminalKeys::*key, unsigned char value) {
  TerminalKeys keys;
  keys.*key = value;
  return keys;
}

// An empty pair of braces stands for the usual settings. A row that moves a key checks either the
// new byte or the old one, since from() starts with an empty table and the old byte must not keep
// its action.
const KeyRule key_rules[] = {
    {"usual interrupt", {}, 3, EditKey::interrupt},
    {"usual quit", {}, 28, EditKey::quit},
    {"usual suspend", {}, 26, EditKey::suspend},
    {"usual end of file", {}, 4, EditKey::end_of_input},
    {"usual erase", {}, 127, EditKey::erase},
    {"usual kill", {}, 21, EditKey::erase_line},
    {"ctrl-h where free", {}, 8, EditKey::erase},
    {"ctrl-x where free", {}, 24, EditKey::erase_line},
    {"ctrl-w where free", {}, 23, EditKey::erase_word},
    {"CR", {}, '\r', EditKey::line_end},
    {"LF", {}, '\n', EditKey::line_end},
    {"stty intr ^X: ctrl-x interrupts", with(&TerminalKeys::interrupt, 24), 24, EditKey::interrupt},
    {"stty intr ^X: ctrl-c is no key", with(&TerminalKeys::interrupt, 24), 3, EditKey::none},
    {"stty erase ^H: DEL is no key", with(&TerminalKeys::erase, 8), 127, EditKey::none},
    {"stty erase ^H: ctrl-h erases", with(&TerminalKeys::erase, 8), 8, EditKey::erase},
    {"stty eof ^W wins over the word erase", with(&TerminalKeys::end_of_file, 23), 23, EditKey::end_of_input},
    {"stty quit ^H wins over the erase", with(&TerminalKeys::quit, 8), 8, EditKey::quit},
    {"stty intr undef", with(&TerminalKeys::interrupt, 0), 3, EditKey::none},
    {"stty kill undef: ctrl-u is no key", with(&TerminalKeys::kill, 0), 21, EditKey::none},
    {"stty kill undef: ctrl-x still erases the line", with(&TerminalKeys::kill, 0), 24, EditKey::erase_line},
    {"stty eof undef", with(&TerminalKeys::end_of_file, 0), 4, EditKey::none},
    {"stty susp undef: byte 26 ends the input", with(&TerminalKeys::suspend, 0), 26, EditKey::end_of_input},
    {"stty susp ^Y: byte 26 is no key", with(&TerminalKeys::suspend, 25), 26, EditKey::none},
    {"stty susp ^Y: ctrl-y suspends", with(&TerminalKeys::suspend, 25), 25, EditKey::suspend},
    {"stty susp undef, quit ^Z: byte 26 quits", [] {
       // This row needs two settings changed, and with() changes one. Suspend is undefined, which
       // would make byte 26 end the input, but quit now names that byte and wins.
       TerminalKeys keys = with(&TerminalKeys::suspend, 0);
       keys.quit = 26;
       return keys;
     }(), 26, EditKey::quit},
};

TEST(LineEditor, TheTerminalsKeys) {
  for (const KeyRule& rule : key_rules) {
    SCOPED_TRACE(rule.name);
    // Compared as integers, so that a failure prints readable numbers.
    EXPECT_EQ(static_cast<int>(EditKeys::from(rule.terminal)[rule.byte]), static_cast<int>(rule.action));
  }
}

// Whatever is typed, the line holds only what the screen shows: printable
// ASCII and whole, valid UTF-8 characters but the C1 controls, never more
// than its capacity; and
// the echo moves the cursor exactly as far as the line is wide.
bool shows_only_text(const std::string& line) {
  for (std::size_t at = 0; at < line.size();) {
    const auto byte = static_cast<unsigned char>(line[at]);
    if (byte >= 0x20 && byte <= 0x7E) {
      ++at;
      continue;
    }
    // The length is read from the lead byte, so E4 gives 3. A control, DEL, a stray continuation
    // byte, C0 and C1 give 0 and fail at once; F5 and above pass as 4 and are left to mbrtowc().
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    if (length == 0 || at + length > line.size()) return false;
    // A fresh state for each character, so that nothing carries over from the one before.
    std::mbstate_t state{};
    wchar_t character = 0;
    // On an invalid or incomplete character mbrtowc() returns a huge value, which never equals the
    // length. This needs the UTF-8 locale that the fixture sets.
    if (std::mbrtowc(&character, line.data() + at, length, &state) != length) return false;
    if (character >= 0x80 && character <= 0x9F) return false;  // a C1 control
    at += length;
  }
  return true;
}

// The columns a text takes: each character by its display width; a
// backspace moves one back.
int columns(const std::string& text) {
  int at = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\b') {
      --at;
      ++i;
      continue;
    }
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // A blank counts as one column like any other single byte, so rub adds up to -1 + 1 - 1 = -1
    // and rub_wide to -2.
    at += display_width(std::string_view(text).substr(i, length));
    i += length;
  }
  return at;
}

TEST_F(LineEditorTest, TypedBytesNeverLeaveWhatTheScreenDoesNotShow) {
  // The seed is fixed, so each run types the same bytes and a failure can be repeated from the run
  // and byte numbers it prints.
  std::mt19937 random(20261220);
  // Mostly the bytes of real keys, so that sequences and characters form.
  const std::string common = "ab \x1b[O~;1\x7f\b\x15\x17\x18\x04\xc3\xbc\xe4\xb8\xad\xf0\x9f\x98\x80\t";
  for (int run = 0; run < 2000; ++run) {
    // A capacity of 40 against up to 120 typed bytes lets a run come up against the limit.
    LineEditor editor(EditKeys::standard(), 40);
    int cursor = 0;
    for (int i = 0; i < 120; ++i) {
      // About one byte in three is drawn from all 256 values, the rest from the common ones.
      const unsigned char byte = random() % 3 == 0 ? static_cast<unsigned char>(random())
                                                   : static_cast<unsigned char>(common[random() % common.size()]);
      // Line ends are left out: their echo starts a new row, which columns() does not model, and
      // the line is to go on growing and shrinking through the run.
      if (byte == '\r' || byte == '\n') continue;
      // About one step in ten lets the wait run out instead, and the byte drawn for it is dropped.
      // This cuts sequences and characters at arbitrary places.
      const EditStep step = random() % 10 == 0 ? editor.wait_ran_out() : editor.feed(byte);
      ASSERT_NE(step.edit, Edit::line_ended);
      ASSERT_LE(editor.line().size(), 40u);
      ASSERT_TRUE(shows_only_text(editor.line())) << "run " << run << " byte " << i;
      cursor += columns(step.echo);
      // The echoes so far must add up to the width of the line after every step: a wide character
      // adds 2 when kept and takes 2 away when erased, and a refused or pending byte adds 0.
      ASSERT_EQ(cursor, columns(editor.line())) << "run " << run << " byte " << i;
    }
  }
}

// A lone Escape is a key once the short wait runs out: refused, and the
// keys after it are keys of their own.
TEST(LineEditor, ALoneEscape) {
  LineEditor editor(EditKeys::standard());
  editor.feed('a');
  EXPECT_EQ(editor.feed(27).edit, Edit::pending);
  EXPECT_TRUE(editor.holding());
  EXPECT_EQ(editor.wait_ran_out().edit, Edit::refused);
  EXPECT_FALSE(editor.holding());
  // The Escape was given up, so '[' and 'A' are plain characters. Without the wait running out,
  // the same three bytes would be the up arrow and leave the line at "a".
  EXPECT_EQ(editor.feed('[').edit, Edit::kept);
  EXPECT_EQ(editor.feed('A').edit, Edit::kept);
  EXPECT_EQ(editor.line(), "a[A");
  // A cut character is refused the same way.
  EXPECT_EQ(editor.feed(0xc3).edit, Edit::pending);
  // The lead byte was held by the decoder and never entered the line, so there is nothing to take
  // back.
  EXPECT_EQ(editor.wait_ran_out().edit, Edit::refused);
  EXPECT_EQ(editor.line(), "a[A");
}

TEST(LineEditor, ClearStartsANewLineAndTheShortWaitChangesNothing) {
  LineEditor editor(EditKeys::standard());
  editor.feed('x');
  editor.clear();
  EXPECT_EQ(editor.line(), "");
  // Nothing is held after clear(), so the wait running out yields no key, and the answer for no
  // key is refused.
  EXPECT_EQ(editor.wait_ran_out().edit, Edit::refused);
  // The line end is accepted on the cleared line and gives an empty one, with no trace of the 'x'.
  EXPECT_EQ(editor.feed('\r').edit, Edit::line_ended);
  EXPECT_EQ(editor.line(), "");
}

}  // namespace
}  // namespace lexiweave
