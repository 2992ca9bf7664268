/*
 * Checks the console functions from typed bytes to results: each StepFixture is given the whole
 * input as a string, the test calls the console functions on its console, and the echo is read
 * back from its screen. Order matters within a test, since lines, keys and numbers use up the same
 * input and read_int leaves text behind for later reads. The last tests cover output names and the
 * formatting of text, and one group checks visible_text directly.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/visible_text.h"
#include "support/step_fixture.h"

namespace lexiweave {
namespace {

using testing::StepFixture;

// Reads until read_line reports the end, then checks that the line was left empty and the input
// counts as ended, so every input passed here tests the end as well.
std::vector<std::string> all_lines(const std::string& input) {
  StepFixture f(input);
  std::vector<std::string> got;
  std::string line;
  while (read_line(f.console, line)) got.push_back(line);
  EXPECT_TRUE(line.empty());
  EXPECT_TRUE(input_ended(f.console));
  return got;
}

TEST(LineInput, LinesEndAtLfCrOrCrLf) {
  using V = std::vector<std::string>;
  EXPECT_EQ(all_lines("a\nb\n"), (V{"a", "b"}));
  EXPECT_EQ(all_lines("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(all_lines("a\rb\r"), (V{"a", "b"}));
  EXPECT_EQ(all_lines("a\r\n\r\nb"), (V{"a", "", "b"}));
  // LF, CR and CRLF in turn: the CR before the CRLF is a line end of its own, which makes three
  // empty lines.
  EXPECT_EQ(all_lines("\n\r\r\n"), (V{"", "", ""}));
  // A last line without a line end is still a line, while empty input gives none at all.
  EXPECT_EQ(all_lines("last"), (V{"last"}));
  EXPECT_EQ(all_lines(""), (V{}));
}

// The other 89 bytes are dropped up to the line end; they must not come back as a line of their
// own.
TEST(LineInput, LongLineKeepsItsFirst511Bytes) {
  const std::string long_line(600, 'x');
  const auto got = all_lines(long_line + "\nnext\n");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::string(511, 'x'));
  EXPECT_EQ(got[1], "next");
}

TEST(LineInput, NulEndsTheLinesText) {
  // The length is given because the string would otherwise stop at the NUL.
  EXPECT_EQ(all_lines(std::string("ab\0cd\nef\n", 9)), (std::vector<std::string>{"ab", "ef"}));
}

// A caller to whom a shortened line means another thing (a file name) can
// tell it from a whole one; the kept bytes are the same either way.
TEST(LineInput, ALineThatLostBytesIsToldFromAWholeOne) {
  struct Case {
    std::string typed;  // one line, with its line end
    LineRead read;
    std::string kept;
  };
  // The limit lies between 511 bytes, which are whole, and 512, which are cut. A NUL counts as
  // lost even when nothing follows it.
  const Case cases[] = {
      {std::string(511, 'x') + "\n", LineRead::whole, std::string(511, 'x')},
      {std::string(512, 'x') + "\r\n", LineRead::cut, std::string(511, 'x')},
      {std::string(600, 'x') + "\r", LineRead::cut, std::string(511, 'x')},
      {std::string("ab\0cd\n", 6), LineRead::cut, "ab"},
      {std::string("ab\0\n", 4), LineRead::cut, "ab"},
      {std::string("\0\n", 2), LineRead::cut, ""},
      {"\n", LineRead::whole, ""},
      {"", LineRead::ended, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.size());
    // The line added behind shows that a cut line is used up to its end. The ended case must stay
    // empty, or there would be a line to read.
    StepFixture f(c.read == LineRead::ended ? c.typed : c.typed + "next\n");
    std::string line;
    EXPECT_EQ(read_whole_line(f.console, line), c.read);
    EXPECT_EQ(line, c.kept);
    if (c.read != LineRead::ended) {
      EXPECT_EQ(read_whole_line(f.console, line), LineRead::whole);
      EXPECT_EQ(line, "next");
    }
  }
}

// A terminal that keeps a NUL in the line (the line editor at a terminal
// does): the console cuts the line there and says so.
TEST(LineInput, ANulKeptByTheTerminalCountsAsLost) {
  // Claims a whole line although seven bytes with a NUL inside are given, so only read_whole_line
  // itself can find the cut.
  class KeepingTerminal final : public Terminal {
   public:
    LineRead read_line(std::string& line) override {
      line = std::string("a.txt\0b", 7);
      return LineRead::whole;
    }
    int read_key() override { return -1; }
    int poll_key() override { return no_key; }
    std::int64_t wait_for_key() override { return 1; }
    bool input_ended() const override { return false; }
    void write(std::string_view) override {}
  } terminal;
  MemoryDevices devices;
  Console console{terminal, devices, {}, Terminal::no_key};
  std::string line;
  EXPECT_EQ(read_whole_line(console, line), LineRead::cut);
  EXPECT_EQ(line, "a.txt");
}

TEST(LineInput, EchoesWhatItKeeps) {
  StepFixture f("hello\r\n" + std::string(520, 'y') + "\n");
  std::string line;
  read_line(f.console, line);
  read_line(f.console, line);
  // The echo ends each line with CRLF, even the second one, which was typed with a bare LF.
  EXPECT_EQ(f.screen.bytes(), "hello\r\n" + std::string(511, 'y') + "\r\n");
  EXPECT_FALSE(read_line(f.console, line));
  EXPECT_EQ(f.screen.bytes().size(), 7u + 513u);  // nothing echoed at the end
}

// What an answers file types reaches the screen only as text: a terminal
// must not act on its escape sequences.
TEST(LineInput, EchoShowsControlBytesAsText) {
  // The literal is split after \x9b because a hex escape would take in the 1 that follows.
  StepFixture f("\x1b]0;title\x07\x1b[2J\tok\x7f\xc2\x9b""1m\xc3\xa9\n");
  std::string line;
  read_line(f.console, line);
  EXPECT_EQ(line, "\x1b]0;title\x07\x1b[2J\tok\x7f\xc2\x9b""1m\xc3\xa9");  // kept as typed
  EXPECT_EQ(f.screen.bytes(), "^[]0;title^G^[[2J\tok^?M-^[1m\xc3\xa9\r\n");
}

TEST(VisibleText, ControlBytesInCaretNotationAndEveryOtherBytePasses) {
  // A C1 control is C2 and a byte from 80 to 9F, shown as M- and the caret form of that byte less
  // 80: 9B gives 1B, so M-^[. C2 A0 lies just past the range and passes. In C2 C2 9B the first C2
  // stands alone and the second forms the pair.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("\0", 1), "^@"},
      {"\x01\x07\x08\x0a\x0d\x1b\x1f", "^A^G^H^J^M^[^_"},
      {"\x7f", "^?"},
      {"a\tb", "a\tb"},  // tab is text
      {" ~", " ~"},
      {"\xc2\x80\xc2\x9b\xc2\x9f", "M-^@M-^[M-^_"},  // the C1 controls in UTF-8
      {"\xc2\xa0\xc2\x7f\xc3\xa9\xe2\x82\xac", "\xc2\xa0\xc2^?\xc3\xa9\xe2\x82\xac"},
      {"\xc2\xc2\x9b", "\xc2M-^["},
      {"\x9b\x80\xff\xc2", "\x9b\x80\xff\xc2"},  // not UTF-8 C1: passes as typed
      {"", ""},
  };
  for (const auto& [typed, shown] : cases) EXPECT_EQ(visible_text(typed), shown) << typed;
}

TEST(LineInput, InputEndsOnlyWhenAReadHasMetTheEnd) {
  StepFixture f("last");
  std::string line;
  EXPECT_TRUE(read_line(f.console, line));
  // No bytes are left, yet the end counts only after a read has failed to get a line.
  EXPECT_FALSE(input_ended(f.console));
  EXPECT_FALSE(read_line(f.console, line));
  EXPECT_TRUE(input_ended(f.console));
}

TEST(KeyInput, KeyIsTheFirstByteOfItsLine) {
  // Each key read uses up a whole line: the es of yes and the [A after the escape byte are never
  // seen. An empty line gives 13, the carriage return.
  StepFixture f("yes\n\nN\n\x1b[A\n\x1a\n");
  EXPECT_EQ(read_key_echo(f.console), 'y');
  EXPECT_EQ(read_key_echo(f.console), 13);
  EXPECT_EQ(read_key(f.console), 'N');
  EXPECT_EQ(read_key_echo(f.console), 27);
  EXPECT_EQ(read_key_echo(f.console), -1);  // Ctrl-Z
  EXPECT_EQ(read_key_echo(f.console), -1);  // end of input
  EXPECT_EQ(read_key(f.console), -1);
  EXPECT_EQ(f.screen.bytes(), "y");  // only printable keys echo, read_key never
}

TEST(KeyInput, RedirectedInputAlwaysHasAKeyWaiting) {
  StepFixture f("first line\nsecond\n");
  EXPECT_TRUE(key_ready(f.console));
  // key_ready has already taken the f into pushed_back_key, and the rest of its line went with it,
  // so the next line read is second.
  EXPECT_EQ(read_key(f.console), 'f');
  std::string line;
  read_line(f.console, line);
  EXPECT_EQ(line, "second");
  EXPECT_TRUE(key_ready(f.console));  // the end of the input counts too
  EXPECT_EQ(read_key(f.console), -1);
}

// Both vectors need the same length: the test walks results and looks up values at the same index.
struct IntCase {
  const char* input;
  std::vector<int> results;  // read_int results in turn
  std::vector<int> values;   // the value after each read
};

class ReadInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(ReadInt, ParsesAsSpecifiedInTurn) {
  const IntCase& c = GetParam();
  StepFixture f(c.input);
  // A start value that is not 0 shows that a failed read leaves value alone, as in the abc case,
  // which expects 7 twice.
  std::int16_t value = 7;
  for (std::size_t i = 0; i < c.results.size(); ++i) {
    EXPECT_EQ(read_int(f.console, value), c.results[i]) << "read " << i;
    EXPECT_EQ(value, c.values[i]) << "read " << i;
  }
}

// In 12abc the first read leaves abc, the second answers 0 and discards it, and the third reads
// the 5 from a new line. In "- 5" the blank after the sign means no digit was found. The cases
// around 32767 and -32768 check the clamp on both sides.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadInt,
    ::testing::Values(IntCase{"20 15 10\n", {1, 1, 1, -1}, {20, 15, 10, 10}},
                      IntCase{"  -12\n", {1}, {-12}},
                      IntCase{"\t42   \n9\n", {1, 1}, {42, 9}},  // trailing blanks leave nothing
                      IntCase{"12abc\n5\n", {1, 0, 1}, {12, 12, 5}},
                      IntCase{"abc\n", {0, -1}, {7, 7}},
                      IntCase{"- 5\n", {0}, {7}},
                      IntCase{"-\n", {0}, {7}},
                      IntCase{"70000\n", {1}, {32767}},
                      IntCase{"32768\n", {1}, {32767}},
                      IntCase{"-32768\n", {1}, {-32768}},
                      IntCase{"-70000\n", {1}, {-32768}},
                      IntCase{"-0\n", {1}, {0}},
                      IntCase{"", {-1}, {7}}));

// Digits past the clamp must still be consumed; otherwise the remaining nines would be read as the
// next number instead of the 4.
TEST(ReadInt, ManyDigitsStayOneClampedNumber) {
  StepFixture f(std::string(300, '9') + " 4\n");
  std::int16_t value = 0;
  EXPECT_EQ(read_int(f.console, value), 1);
  EXPECT_EQ(value, 32767);
  EXPECT_EQ(read_int(f.console, value), 1);
  EXPECT_EQ(value, 4);
}

TEST(ReadInt, EchoesOnlyTheLinesItReads) {
  StepFixture f("2 1\n");
  std::int16_t value = 0;
  read_int(f.console, value);
  // Taken from the pending " 1", so the terminal is not read and nothing more is echoed.
  read_int(f.console, value);
  EXPECT_EQ(f.screen.bytes(), "2 1\r\n");
}

TEST(ReadInt, PendingTextSurvivesLinesAndKeysButNotAClosedFile) {
  StepFixture f("1 2 3\nline\nk\n");
  std::int16_t value = 0;
  read_int(f.console, value);
  std::string line;
  read_line(f.console, line);
  read_key(f.console);
  // The 2 comes from the first line, although a line and a key were read in between; " 3" is then
  // left for the checks below.
  EXPECT_EQ(read_int(f.console, value), 1);
  EXPECT_EQ(value, 2);

  for (const char* device : {"CON:", "prn:"}) {
    auto stream = open_output(f.console, device, PageExtent{});
    close_output(f.console, *stream);
    EXPECT_EQ(f.console.pending_text, " 3") << device;
  }
  auto file = open_output(f.console, "page.txt", PageExtent{});
  close_output(f.console, *file);
  EXPECT_TRUE(f.console.pending_text.empty());
}

TEST(OpenOutput, DeviceNamesAreWholeLinesInAnyCase) {
  StepFixture f("");
  using Kind = OutputStream::Kind;
  const std::pair<const char*, Kind> cases[] = {
      {"CON:", Kind::console}, {"con:", Kind::console}, {"PRN:", Kind::printer},
      {"Lst:", Kind::printer}, {" CON:", Kind::file},   {"CON", Kind::file},
      {"PRN", Kind::file},     {"con: ", Kind::file},
  };
  for (const auto& [name, kind] : cases) {
    auto stream = open_output(f.console, name, PageExtent{});
    // Stops the test here on null, before kind() is called through the pointer.
    ASSERT_TRUE(stream) << name;
    EXPECT_EQ(stream->kind(), kind) << name;
  }
  EXPECT_FALSE(open_output(f.console, "", PageExtent{}));
}

TEST(Format, LineEndsBecomeCrLfAndNulCharactersVanish) {
  EXPECT_EQ(format_text("%d %s\n", -5, "ab"), "-5 ab\r\n");
  // The 0 writes no byte at all, while 200 goes out as the single byte C8.
  EXPECT_EQ(format_text("[%c][%c]", 0, 200), std::string("[][\xc8]"));
  EXPECT_EQ(format_text("a\n\nb"), "a\r\n\r\nb");
  EXPECT_EQ(format_text("%c\b%c", '\\', '/'), "\\\b/");
}

}  // namespace
}  // namespace lexiweave
