// The raw terminal in this process, on a pseudo-terminal of its own: the
// line editor, single keys, the key poll and wait, Ctrl-C, the hang-up, and
// the seed that the start-up wait derives. The terminal is in the
// program's mode for the terminal's whole life, and as found after it.
#include "console/raw_terminal.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "support/memory_devices.h"
#include "support/pty_child.h"
#include "run/run.h"
#include "run/start_up.h"

namespace lexiweave::testing {
namespace {

using namespace std::chrono_literals;

bool is_raw(int fd) {
  termios now{};
  return ::tcgetattr(fd, &now) == 0 && (now.c_lflag & (ICANON | ECHO | ISIG)) == 0 &&
         (now.c_iflag & (ICRNL | IXON)) == 0 && now.c_cc[VMIN] == 1;
}

// A pseudo-terminal as the keyboard, a pipe as the screen.
class OnAPty : public ::testing::Test {
 protected:
  OnAPty() {
    if (::openpty(&master, &keyboard, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    if (::pipe2(screen, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    ::fcntl(screen[0], F_SETFL, O_NONBLOCK);
    ::tcgetattr(keyboard, &found);
  }
  ~OnAPty() override {
    if (typist.joinable()) typist.join();
    for (const int fd : {master, keyboard, screen[0], screen[1]})
      if (fd >= 0) ::close(fd);
  }

  // Types the keys from another thread once the terminal is in the
  // program's mode, as a person who sees the question does.
  void type_when_asked(std::string keys, std::chrono::milliseconds delay = 0ms) {
    typist = std::thread([this, keys = std::move(keys), delay] {
      const auto deadline = std::chrono::steady_clock::now() + 20s;
      while (!is_raw(master) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
      raw_while_waiting = is_raw(master);
      std::this_thread::sleep_for(delay);
      type_now(keys);
    });
  }
  void type_now(const std::string& keys) {
    EXPECT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void join() {
    if (typist.joinable()) typist.join();
  }

  std::string shown() {
    std::string bytes;
    char buffer[4096];
    for (ssize_t count; (count = ::read(screen[0], buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(count));
    return bytes;
  }

  bool restored() const {
    termios now{};
    ::tcgetattr(keyboard, &now);
    return same_settings(now, found);
  }

  int master = -1;
  int keyboard = -1;
  int screen[2] = {-1, -1};
  termios found{};
  std::thread typist;
  bool raw_while_waiting = false;
};

// The editor's rules are the rows of line_editor_test.cpp; these show that
// the raw terminal reads through it, in the program's mode, and gives the
// settings back.
struct Edit {
  const char* name;
  std::string typed;
  bool result;
  std::string line;
  std::string echo;
};

const std::string erased = "\b \b";

const Edit edits[] = {
    {"enter", "tiger\r", true, "tiger", "tiger\r\n"},
    {"line feed", "tiger\n", true, "tiger", "tiger\r\n"},
    {"backspace", "ab\bc\r", true, "ac", "ab" + erased + "c\r\n"},
    {"ctrl-u", "abc\x15" "d\r", true, "d", "abc" + erased + erased + erased + "d\r\n"},
    {"ctrl-d first", "\x04", false, "", ""},
    {"an arrow stores nothing", "ab\x1b[Dc\x1bOP\r", true, "abc", "abc\r\n"},
    {"ctrl-d on a line erased to nothing", "ab\b\b\x04", false, "", "ab" + erased + erased},
    {"511 kept", std::string(600, 'w') + "\r", true, std::string(511, 'w'), std::string(511, 'w') + "\r\n"},
};

TEST_F(OnAPty, TheLineEditor) {
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    {
      RawTerminal terminal(keyboard, screen[1]);
      type_when_asked(edit.typed);
      std::string line = "old";
      EXPECT_EQ(terminal.read_line(line) != LineRead::ended, edit.result);
      join();
      EXPECT_TRUE(raw_while_waiting);
      EXPECT_EQ(line, edit.line);
      EXPECT_EQ(shown(), edit.echo);
      EXPECT_FALSE(terminal.input_ended());
      EXPECT_TRUE(is_raw(keyboard));
    }
    EXPECT_TRUE(restored());
  }
}

// Typeahead answers the next questions; the LF of a CR LF typed together
// is one line end, but an LF typed on its own is an empty line. The Enter
// after a single key is that key's; Enter alone is an answer, and so is
// the Enter after it.
TEST_F(OnAPty, TypeaheadAndLineEnds) {
  RawTerminal terminal(keyboard, screen[1]);
  type_when_asked("ab\r\ncd\ry\r\nz\r\r\r");
  std::string line;
  EXPECT_EQ(terminal.read_line(line), LineRead::whole);
  EXPECT_EQ(line, "ab");
  join();
  EXPECT_EQ(terminal.read_line(line), LineRead::whole);
  EXPECT_EQ(line, "cd");
  EXPECT_EQ(terminal.read_key(), 'y');
  EXPECT_EQ(terminal.read_key(), 'z');
  EXPECT_EQ(terminal.read_key(), 13);
  EXPECT_EQ(terminal.read_key(), 13);
  EXPECT_TRUE(is_raw(keyboard));
  type_when_asked("\n");
  EXPECT_EQ(terminal.read_line(line), LineRead::whole);
  EXPECT_EQ(line, "");
  EXPECT_EQ(shown(), "ab\r\ncd\r\n\r\n");
}

// Whole keys: an escape sequence is one key (Escape's code, no answer),
// a lone Escape is one after its short wait, a UTF-8 character is one;
// the end-of-file key is the end-of-input result.
TEST_F(OnAPty, SingleKeysComeWholeWithoutEnterAndUnechoed) {
  {
    RawTerminal terminal(keyboard, screen[1]);
    const std::pair<std::string, int> keys[] = {
        {"Y", 'Y'},          {"\x1b[A", 27}, {"\x1b", 27},   {"\x1b[3~", 27},
        {"\x1bOP", 27},      {"\x1bx", 27}, {"\xc3\xbc", 0xc3}, {"\x7f", 127}, {"\xff", 255},
        {"\x04", -1},        {"\x01", 1},   {std::string(1, '\0'), 0}};
    for (const auto& [typed, key] : keys) {
      SCOPED_TRACE(typed);
      type_when_asked(typed);
      EXPECT_EQ(terminal.read_key(), key);
      join();
      EXPECT_TRUE(raw_while_waiting);
      // Answered with a key, so an Enter now is that key's.
      type_now("\rq");
      EXPECT_EQ(terminal.read_key(), 'q');
    }
    // A byte that cuts a sequence short is the next key.
    type_now("\x1b[1\xc3\xbc");
    EXPECT_EQ(terminal.read_key(), 27);
    EXPECT_EQ(terminal.read_key(), 0xc3);
    EXPECT_EQ(shown(), "");
  }
  EXPECT_TRUE(restored());
}

TEST_F(OnAPty, ControlCEndsEveryRead) {
  struct Case {
    const char* name;
    std::string typed;
    std::string screen;
  };
  const Case cases[] = {{"line", "12\x03", "12*Control C*\r\n"},
                        {"key", "\x03", "*Control C*\r\n"},
                        {"poll", "a\x03", "*Control C*\r\n"},
                        {"wait", "\x03", "*Control C*\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawTerminal terminal(keyboard, screen[1]);
    const std::string name = c.name;
    int status = -1;
    try {
      if (name == "poll") {
        // Typed ahead at a key: the raw terminal has it, the poll finds it.
        type_when_asked(c.typed);
        EXPECT_EQ(terminal.read_key(), 'a');
        terminal.poll_key();
      } else if (name == "wait") {
        type_when_asked(c.typed);
        terminal.wait_for_key();
        terminal.poll_key();
      } else {
        type_when_asked(c.typed);
        std::string line;
        if (name == "line")
          terminal.read_line(line);
        else
          terminal.read_key();
      }
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    join();
    EXPECT_EQ(status, 130);
    EXPECT_EQ(shown(), c.screen);
  }
  EXPECT_TRUE(restored());
}

// While the program is busy (it only writes), typed keys wait for the read
// that takes them, but the interrupt key acts at once, at the next write.
TEST_F(OnAPty, TheInterruptKeyActsWhileTheProgramIsBusy) {
  {
    RawTerminal terminal(keyboard, screen[1]);
    type_now("y");
    std::this_thread::sleep_for(50ms);
    terminal.write("busy ");
    EXPECT_EQ(terminal.read_key(), 'y');
    type_now("ab\x03");
    std::this_thread::sleep_for(50ms);
    int status = -1;
    try {
      terminal.write("still busy ");
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, 130);
    EXPECT_EQ(shown(), "busy still busy *Control C*\r\n");
  }
  EXPECT_TRUE(restored());
}

TEST_F(OnAPty, ThePollNeverWaits) {
  RawTerminal terminal(keyboard, screen[1]);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal.poll_key(), Terminal::no_key);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  type_now("x");
  EXPECT_EQ(terminal.poll_key(), 'x');
  EXPECT_EQ(terminal.poll_key(), Terminal::no_key);
}

TEST_F(OnAPty, TheWaitBlocksUntilAKeyAndLeavesIt) {
  RawTerminal terminal(keyboard, screen[1]);
  type_when_asked("k", 100ms);
  const std::int64_t waited = terminal.wait_for_key();
  join();
  EXPECT_TRUE(raw_while_waiting);
  EXPECT_GE(waited, 100'000);
  EXPECT_LT(waited, 20'000'000);
  EXPECT_EQ(terminal.poll_key(), 'k');
}

// When the terminal goes away the input has ended for good; a line typed
// so far is still a line.
TEST_F(OnAPty, AHangUpEndsTheInputForGood) {
  RawTerminal terminal(keyboard, screen[1]);
  type_when_asked("ab");
  std::string line;
  std::thread closer([this] {
    join();
    std::this_thread::sleep_for(50ms);
    ::close(master);
  });
  EXPECT_EQ(terminal.read_line(line), LineRead::whole);
  closer.join();
  master = -1;
  EXPECT_EQ(line, "ab");
  EXPECT_EQ(terminal.read_line(line), LineRead::ended);
  EXPECT_EQ(line, "");
  EXPECT_TRUE(terminal.input_ended());
  EXPECT_EQ(terminal.read_key(), -1);
  EXPECT_EQ(terminal.poll_key(), -1);
  EXPECT_EQ(shown(), "ab\r\n");
}

// Passes everything to the raw terminal and keeps the waits it reports.
class RecordingTerminal final : public Terminal {
 public:
  explicit RecordingTerminal(Terminal& inner) : inner_(inner) {}
  LineRead read_line(std::string& line) override { return inner_.read_line(line); }
  int read_key() override { return inner_.read_key(); }
  int poll_key() override { return inner_.poll_key(); }
  std::int64_t wait_for_key() override { return waits.emplace_back(inner_.wait_for_key()); }
  bool input_ended() const override { return inner_.input_ended(); }
  void write(std::string_view bytes) override { inner_.write(bytes); }
  void flush() override { inner_.flush(); }

  std::vector<std::int64_t> waits;

 private:
  Terminal& inner_;
};

struct Started {
  std::int16_t seed;
  std::vector<std::int64_t> waits;
  int next_key;
};

Started start_on(Terminal& terminal) {
  RecordingTerminal recording(terminal);
  MemoryDevices devices;
  Console console{recording, devices, {}, Terminal::no_key};
  RunState state;
  RandomSource random;
  Run run{state, edition_k(), console, random};
  const std::int16_t seed = wait_for_key_seed(run);
  return {seed, recording.waits, read_key(console)};
}

TEST_F(OnAPty, AKeyWaitingAtTheFirstLookSeeds1234) {
  RawTerminal terminal(keyboard, screen[1]);
  type_now("g");
  const Started started = start_on(terminal);
  EXPECT_EQ(started.seed, 1234);
  EXPECT_TRUE(started.waits.empty());
  EXPECT_EQ(started.next_key, 'g');
}

TEST_F(OnAPty, AKeyAfterAWaitSeedsFromTheTimeWaited) {
  std::optional<RawTerminal> terminal_for_now;
  RawTerminal& terminal = terminal_for_now.emplace(keyboard, screen[1]);
  type_when_asked("g", 60ms);
  const Started started = start_on(terminal);
  join();
  ASSERT_EQ(started.waits.size(), 1u);
  EXPECT_GE(started.waits[0], 60'000);
  EXPECT_EQ(started.seed, seed_after_polls(started.waits[0]));
  EXPECT_GE(started.seed, 1235);
  EXPECT_LE(started.seed, 30001);
  EXPECT_EQ(started.next_key, 'g');
  terminal_for_now.reset();
  EXPECT_TRUE(restored());
}

}  // namespace
}  // namespace lexiweave::testing
