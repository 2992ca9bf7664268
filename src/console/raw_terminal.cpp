#include "console/raw_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace lexiweave {

namespace {

// How long the rest of a key that the line editor holds the start of may
// take to arrive.
constexpr int rest_of_key_ms = 50;

void set_terminal(int fd, const termios& settings) {
  while (::tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

}  // namespace

// Raw mode for the span of one read, entered only when the read has to
// wait (typeahead already read answers without touching the settings).
class RawTerminal::RawMode {
 public:
  explicit RawMode(RawTerminal& terminal) : terminal_(terminal) {}
  ~RawMode() {
    if (entered_) terminal_.leave_raw();
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

  void enter() {
    if (!entered_) entered_ = terminal_.enter_raw();
  }

 private:
  RawTerminal& terminal_;
  bool entered_ = false;
};

RawTerminal::RawTerminal(int keyboard, int screen, SignalWatch* signals)
    : keyboard_(keyboard), screen_(screen), signals_(signals) {
  // After a signal the run is over: a screen that does not take its bytes
  // (output stopped with Ctrl-S) must not hold the end up.
  if (signals_ == nullptr) return;
  screen_.give_up_when(signals_->caught_flag());
  screen_.wait_with([signals](int fd) {
    signals->wait_until_ready(fd, POLLOUT);
    return true;
  });
}

RawTerminal::~RawTerminal() { send(); }

bool RawTerminal::enter_raw() {
  termios found{};
  if (::tcgetattr(keyboard_, &found) != 0) return false;  // no terminal to set
  termios raw = found;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // The program writes CR LF itself, so output processing stays as found.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  found_ = found;
  if (signals_ != nullptr) signals_->terminal_raw(keyboard_, found);
  set_terminal(keyboard_, raw);
  return true;
}

void RawTerminal::leave_raw() {
  // Even when the handler has restored already: it may have run before
  // raw mode was set.
  set_terminal(keyboard_, found_);
  if (signals_ != nullptr) signals_->terminal_restored();
}

void RawTerminal::end_if_signalled() {
  if (signals_ != nullptr) signals_->end_if_caught();
}

void RawTerminal::send() {
  // A hung-up terminal fails the writer; the dialog still ends.
  screen_.flush();
}

void RawTerminal::write(std::string_view bytes) {
  end_if_signalled();
  screen_.write(bytes);
}

void RawTerminal::flush() { send(); }

RawTerminal::Fill RawTerminal::fill(RawMode& raw, int timeout_ms) {
  send();
  end_if_signalled();
  raw.enter();
  for (;;) {
    const int wake = signals_ != nullptr ? signals_->wake_fd() : -1;
    pollfd watched[2] = {{keyboard_, POLLIN, 0}, {wake, POLLIN, 0}};
    const int ready = ::poll(watched, wake >= 0 ? 2 : 1, timeout_ms);
    // Looked at before the keyboard: a hang-up comes with its SIGHUP.
    end_if_signalled();
    if (ready < 0) {
      if (errno == EINTR) continue;
      ended_ = true;
      return Fill::ended;
    }
    if (ready == 0) return Fill::none;
    if (watched[0].revents == 0) continue;
    const ssize_t count = ::read(keyboard_, buffer_.data(), buffer_.size());
    end_if_signalled();
    if (count > 0) {
      at_ = 0;
      buffered_ = static_cast<std::size_t>(count);
      return Fill::got;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // 0 or an error such as EIO: the terminal is gone, for good.
    ended_ = true;
    return Fill::ended;
  }
}

int RawTerminal::next_byte(RawMode& raw) {
  if (at_ == buffered_ && (ended_ || fill(raw, -1) != Fill::got)) return -1;
  return static_cast<unsigned char>(buffer_[at_++]);
}

void RawTerminal::drop_lf_after_cr() {
  if (at_ < buffered_ && buffer_[at_] == '\n') ++at_;
}

void RawTerminal::end_for_control_c() {
  screen_.write("*Control C*\r\n");
  send();
  throw ProgramEnd{130};
}

int RawTerminal::take_key(int key) {
  if (key >= 0 && keys_[static_cast<unsigned char>(key)] == EditKey::interrupt) end_for_control_c();
  if (key == keys::enter) drop_lf_after_cr();
  return key;
}

LineRead RawTerminal::read_line(std::string& line) {
  line.clear();
  end_if_signalled();
  editor_.clear();
  RawMode raw(*this);
  for (;;) {
    EditStep step;
    int byte = -1;
    if (editor_.holding() && at_ == buffered_ && !ended_ && fill(raw, rest_of_key_ms) == Fill::none) {
      step = editor_.wait_ran_out();
    } else {
      byte = next_byte(raw);
      if (byte < 0) {
        // The terminal went away; what was typed is still a line.
        line = editor_.line();
        if (line.empty()) return LineRead::ended;
        screen_.write("\r\n");
        send();
        return LineRead::whole;
      }
      step = editor_.feed(static_cast<unsigned char>(byte));
    }
    screen_.write(step.echo);
    switch (step.edit) {
      case Edit::interrupt:
        end_for_control_c();
      case Edit::line_ended:
        if (byte == keys::enter) drop_lf_after_cr();
        line = editor_.line();
        send();
        return LineRead::whole;
      case Edit::end_of_input:
        // The input goes on after it.
        send();
        return LineRead::ended;
      default:
        break;
    }
  }
}

int RawTerminal::read_key() {
  end_if_signalled();
  RawMode raw(*this);
  return take_key(next_byte(raw));
}

int RawTerminal::poll_key() {
  end_if_signalled();
  if (at_ == buffered_) {
    if (ended_) return -1;
    RawMode raw(*this);
    const Fill got = fill(raw, 0);
    if (got == Fill::none) return no_key;
    if (got == Fill::ended) return -1;
  }
  return take_key(static_cast<unsigned char>(buffer_[at_++]));
}

std::int64_t RawTerminal::wait_for_key() {
  const auto start = std::chrono::steady_clock::now();
  end_if_signalled();
  if (at_ == buffered_ && !ended_) {
    RawMode raw(*this);
    fill(raw, -1);
  }
  const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  return std::max<std::int64_t>(1, waited.count());
}

}  // namespace lexiweave
