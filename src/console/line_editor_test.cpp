#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lexiweave {
namespace {

const std::string rub = "\b \b";

// Typed bytes fed one at a time, and what the editor made of them: the last
// answer, the line and everything echoed.
struct EditRule {
  const char* name;
  std::string typed;
  Edit last;
  std::string line;
  std::string echo;
};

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
    {"ctrl-z first", "\x1a", Edit::end_of_input, "", ""},
    {"ctrl-d first", "\x04", Edit::end_of_input, "", ""},
    {"ctrl-z on a line erased to nothing", "ab\b\b\x1a", Edit::end_of_input, "", "ab" + rub + rub},
    {"end keys within a line", "a\x1a" "b\x04\r", Edit::line_ended, "a\x1a" "b\x04", "a\x1a" "b\x04\r\n"},
    {"other control bytes", "\x1b[A\x01\r", Edit::line_ended, "\x1b[A\x01", "\x1b[A\x01\r\n"},
    {"bytes above 127", "\xc3\xbc\xff\r", Edit::line_ended, "\xc3\xbc\xff", "\xc3\xbc\xff\r\n"},
    {"ctrl-c", "ab\x03", Edit::interrupt, "ab", "ab"},
    {"511 kept", std::string(511, 'w'), Edit::kept, std::string(511, 'w'), std::string(511, 'w')},
    {"the 512th refused", std::string(512, 'w'), Edit::refused, std::string(511, 'w'), std::string(511, 'w')},
    {"511 kept of 600", std::string(600, 'w') + "\r", Edit::line_ended, std::string(511, 'w'),
     std::string(511, 'w') + "\r\n"},
    {"erase after the limit", std::string(600, 'w') + "\bz\r", Edit::line_ended, std::string(510, 'w') + "z",
     std::string(511, 'w') + rub + "z\r\n"},
    {"line keys work at the limit", std::string(600, 'w') + "\x15" "a", Edit::kept, "a",
     std::string(511, 'w') + [] {
       std::string all;
       for (int i = 0; i < 511; ++i) all += rub;
       return all;
     }() + "a"},
};

TEST(LineEditor, Rules) {
  for (const EditRule& rule : rules) {
    SCOPED_TRACE(rule.name);
    LineEditor editor(EditKeys::standard());
    std::string echo;
    Edit last = Edit::refused;
    for (const char byte : rule.typed) {
      const EditStep step = editor.feed(static_cast<unsigned char>(byte));
      last = step.edit;
      echo += step.echo;
    }
    EXPECT_EQ(last, rule.last);
    EXPECT_EQ(editor.line(), rule.line);
    EXPECT_EQ(echo, rule.echo);
    EXPECT_FALSE(editor.holding());
  }
}

// The assignments are data: a byte given another action does that, and a
// byte without one is a character like any other.
TEST(LineEditor, KeysAreAssigned) {
  EditKeys keys;  // nothing assigned
  keys.assign('#', EditKey::erase).assign('!', EditKey::line_end);
  LineEditor editor(keys);
  std::string echo;
  for (const char byte : std::string("ab\x7f#\x03\r!")) echo += editor.feed(static_cast<unsigned char>(byte)).echo;
  EXPECT_EQ(editor.line(), "ab\x03\r");
  EXPECT_EQ(echo, "ab\x7f\b \b\x03\r" "\r\n");
}

TEST(LineEditor, ClearStartsANewLineAndTheShortWaitChangesNothing) {
  LineEditor editor(EditKeys::standard());
  editor.feed('x');
  editor.clear();
  EXPECT_EQ(editor.line(), "");
  EXPECT_EQ(editor.wait_ran_out().edit, Edit::refused);
  EXPECT_EQ(editor.feed('\r').edit, Edit::line_ended);
  EXPECT_EQ(editor.line(), "");
}

}  // namespace
}  // namespace lexiweave
