#include "console/raw_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "console/terminal_mode.h"

namespace lexiweave {

namespace {

void set_terminal(int fd, const termios& settings) {
  while (::tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

// The keys that the settings name; a disabled one (`stty intr undef`) is
// none.
TerminalKeys keys_of(const termios& settings) {
  const auto key = [&](int index) {
    const cc_t value = settings.c_cc[index];
    return value == _POSIX_VDISABLE ? static_cast<unsigned char>(0) : static_cast<unsigned char>(value);
  };
  return {key(VINTR), key(VQUIT), key(VSUSP), key(VEOF), key(VERASE), key(VKILL)};
}

bool is_line_end(const Key& key) {
  return key.kind == Key::Kind::byte && (key.bytes[0] == keys::enter || key.bytes[0] == keys::line_feed);
}

// The longest a screen line is remembered for showing a question again.
constexpr std::size_t longest_screen_line = 4096;
// Keys typed while the program is busy wait up to this many bytes.
constexpr std::size_t most_typed_ahead = 1 << 16;

}  // namespace

RawTerminal::RawTerminal(int keyboard, int screen, SignalWatch* signals)
    : keyboard_(keyboard), screen_(screen), signals_(signals) {
  // After a signal the run is over: a screen that does not take its bytes
  // must not hold the end up.
  if (signals_ != nullptr) {
    screen_.give_up_at_signals(*signals_);
    held_ = signals_->hold_terminal(keyboard_);
    if (held_) use_keys_of(signals_->found_settings());
  } else if (::tcgetattr(keyboard_, &found_) == 0) {
    held_ = true;
    use_keys_of(found_);
    set_terminal(keyboard_, program_mode(found_));
  }
}

RawTerminal::~RawTerminal() {
  send();
  if (!held_) return;
  if (signals_ != nullptr)
    signals_->release_terminal();
  else
    set_terminal(keyboard_, found_);
}

void RawTerminal::use_keys_of(const termios& settings) {
  keys_ = EditKeys::from(keys_of(settings));
  editor_.set_keys(keys_);
}

bool RawTerminal::in_mode() const {
  if (!held_) return false;
  return signals_ == nullptr || signals_->terminal_in_mode();
}

bool RawTerminal::keyboard_ours() const {
  // In the background the keyboard is not the program's to read.
  return !held_ || signals_ == nullptr || signals_->terminal_in_mode();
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
  const std::size_t last_line = bytes.rfind('\n');
  if (last_line == std::string_view::npos) {
    screen_line_ += bytes;
    if (screen_line_.size() > longest_screen_line) screen_line_.clear();
  } else {
    screen_line_ = bytes.substr(last_line + 1);
  }
  screen_.write(bytes);
  look_at_keyboard();
}

void RawTerminal::flush() { send(); }

void RawTerminal::look_at_keyboard() {
  if (signals_ != nullptr && signals_->take_continued()) continued();
  if (ended_ || !keyboard_ours()) return;
  pollfd watched{keyboard_, POLLIN, 0};
  if (::poll(&watched, 1, 0) == 1) read_keyboard();
  act_on_signal_keys();
}

void RawTerminal::end_for_control_c() {
  screen_.write("*Control C*\r\n");
  send();
  throw ProgramEnd{130};
}

void RawTerminal::suspend() {
  send();
  if (signals_ != nullptr) signals_->suspend();
}

void RawTerminal::take_in(const char* bytes, std::size_t count) {
  if (at_ == typed_.size()) {
    typed_.clear();
    at_ = 0;
    scanned_ = 0;
  }
  const std::size_t room = most_typed_ahead - std::min(most_typed_ahead, typed_.size() - at_);
  typed_.append(bytes, std::min(count, room));
}

bool RawTerminal::signal_key(unsigned char byte) {
  switch (keys_[byte]) {
    case EditKey::interrupt:
      end_for_control_c();
    case EditKey::quit:
      send();
      throw ProgramEnd{131};
    case EditKey::suspend:
      suspend();
      return true;
    default:
      return false;
  }
}

void RawTerminal::act_on_signal_keys() {
  // Keys that wait for a later question keep their order; the signal keys
  // among them cannot wait.
  for (std::size_t i = std::max(at_, scanned_); i < typed_.size();) {
    const auto byte = static_cast<unsigned char>(typed_[i]);
    const EditKey action = keys_[byte];
    if (action == EditKey::interrupt || action == EditKey::quit || action == EditKey::suspend) {
      typed_.erase(i, 1);
      signal_key(byte);
    } else {
      ++i;
    }
  }
  scanned_ = typed_.size();
}

RawTerminal::Fill RawTerminal::read_keyboard() {
  char bytes[512];
  for (;;) {
    const ssize_t count = ::read(keyboard_, bytes, sizeof bytes);
    end_if_signalled();
    if (count > 0) {
      take_in(bytes, static_cast<std::size_t>(count));
      return Fill::got;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) return Fill::none;
    // 0 or an error such as EIO: the terminal is gone, for good.
    ended_ = true;
    return Fill::ended;
  }
}

void RawTerminal::continued() {
  if (!in_mode()) return;  // in the background: nothing until the foreground
  use_keys_of(signals_->found_settings());
  if (waiting_ == Waiting::nothing) return;
  // The question again, so that the next key works at once.
  screen_.write("\r\n");
  screen_.write(screen_line_);
  if (waiting_ == Waiting::line) screen_.write(editor_.line());
  send();
}

RawTerminal::Fill RawTerminal::fill(int timeout_ms) {
  send();
  end_if_signalled();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int left = timeout_ms;
    if (timeout_ms > 0) {
      const auto rest = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      left = static_cast<int>(std::max<long long>(0, rest.count()));
    }
    const int keyboard = keyboard_ours() ? keyboard_ : -1;
    const int wake = signals_ != nullptr ? signals_->wake_fd() : -1;
    const int resumed = signals_ != nullptr ? signals_->continued_fd() : -1;
    pollfd watched[3] = {{wake, POLLIN, 0}, {resumed, POLLIN, 0}, {keyboard, POLLIN, 0}};
    const int ready = ::poll(watched, 3, left);
    // Looked at before the keyboard: a hang-up comes with its SIGHUP.
    end_if_signalled();
    if (ready < 0) {
      if (errno == EINTR) continue;
      ended_ = true;
      return Fill::ended;
    }
    if (ready == 0) return Fill::none;
    if (watched[1].revents != 0 && signals_->take_continued()) continued();
    if (watched[2].revents == 0) continue;
    const Fill got = read_keyboard();
    if (got != Fill::none) return got;
  }
}

void RawTerminal::drop_lf_after_cr() {
  if (at_ < typed_.size() && typed_[at_] == '\n') ++at_;
}

bool RawTerminal::next_key(Key& key, bool may_wait) {
  for (;;) {
    if (decoder_.take(key)) return true;
    if (at_ < typed_.size()) {
      // A signal key acts even within another key's bytes.
      const auto byte = static_cast<unsigned char>(typed_[at_++]);
      if (!signal_key(byte)) decoder_.feed(byte);
      continue;
    }
    if (decoder_.holding()) {
      if (ended_ || fill(static_cast<int>(rest_of_key_wait.count())) != Fill::got) decoder_.wait_ran_out();
      continue;
    }
    if (ended_ || !may_wait) return false;
    if (fill(-1) == Fill::ended) return false;
  }
}

int RawTerminal::single_key(bool may_wait) {
  Key key;
  for (;;) {
    if (!next_key(key, may_wait)) return ended_ ? -1 : no_key;
    // A byte that cut a sequence short is the start of the next key: it
    // waits for the next read, whichever that is.
    std::string rest;
    for (Key later; decoder_.take(later);) rest += later.bytes;
    typed_.insert(at_, rest);
    const bool enter = is_line_end(key);
    if (enter && key.bytes[0] == keys::enter) drop_lf_after_cr();
    const bool taken_with_the_answer = after_single_key_ && enter;
    after_single_key_ = !enter;
    if (!taken_with_the_answer) break;
  }
  switch (key.kind) {
    case Key::Kind::byte: {
      const auto byte = static_cast<unsigned char>(key.bytes[0]);
      return keys_[byte] == EditKey::end_of_input ? -1 : byte;
    }
    case Key::Kind::sequence:
      return keys::escape;  // not printable: not echoed, and no answer
    case Key::Kind::character:
    case Key::Kind::invalid:
      break;
  }
  return static_cast<unsigned char>(key.bytes[0]);
}

LineRead RawTerminal::read_line(std::string& line) {
  line.clear();
  end_if_signalled();
  if (signals_ != nullptr && signals_->take_continued()) continued();
  editor_.clear();
  waiting_ = Waiting::line;
  bool first = true;
  for (;;) {
    EditStep step;
    int byte = -1;
    if (editor_.holding() && at_ == typed_.size() && !ended_ &&
        fill(static_cast<int>(rest_of_key_wait.count())) != Fill::got) {
      step = editor_.wait_ran_out();
    } else {
      if (at_ == typed_.size() && !ended_) fill(-1);
      if (at_ == typed_.size()) {
        waiting_ = Waiting::nothing;
        // The terminal went away; what was typed is still a line.
        line = editor_.line();
        if (line.empty()) return LineRead::ended;
        screen_.write("\r\n");
        send();
        return LineRead::whole;
      }
      byte = static_cast<unsigned char>(typed_[at_++]);
      if (signal_key(static_cast<unsigned char>(byte))) continue;
      if (first && after_single_key_ && (byte == keys::enter || byte == keys::line_feed)) {
        // The Enter after a single-key answer is that answer's.
        after_single_key_ = false;
        if (byte == keys::enter) drop_lf_after_cr();
        continue;
      }
      first = false;
      after_single_key_ = false;
      step = editor_.feed(static_cast<unsigned char>(byte));
    }
    screen_.write(step.echo);
    switch (step.edit) {
      case Edit::line_ended:
        if (byte == keys::enter) drop_lf_after_cr();
        line = editor_.line();
        waiting_ = Waiting::nothing;
        send();
        return LineRead::whole;
      case Edit::end_of_input:
        // The input goes on after it.
        waiting_ = Waiting::nothing;
        send();
        return LineRead::ended;
      default:
        break;
    }
  }
}

int RawTerminal::read_key() {
  end_if_signalled();
  if (signals_ != nullptr && signals_->take_continued()) continued();
  waiting_ = Waiting::key;
  const int key = single_key(true);
  waiting_ = Waiting::nothing;
  return key;
}

int RawTerminal::poll_key() {
  end_if_signalled();
  if (at_ == typed_.size()) {
    if (ended_) return -1;
    if (keyboard_ours()) {
      pollfd watched{keyboard_, POLLIN, 0};
      if (::poll(&watched, 1, 0) == 1 && read_keyboard() == Fill::ended) return -1;
    }
  }
  return single_key(false);
}

std::int64_t RawTerminal::wait_for_key() {
  const auto start = std::chrono::steady_clock::now();
  end_if_signalled();
  waiting_ = Waiting::key;
  while (at_ == typed_.size() && !ended_) fill(-1);
  waiting_ = Waiting::nothing;
  const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  return std::max<std::int64_t>(1, waited.count());
}

}  // namespace lexiweave
