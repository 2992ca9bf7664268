#include "console/key_decoder.h"

#include "console/keys.h"

namespace lexiweave {

namespace {

// The continuation bytes a UTF-8 lead byte asks for, and the range of the
// first of them (which rules out overlong forms, surrogates and values
// past U+10FFFF); 0 continuations: not a lead byte.
struct Lead {
  std::size_t continuations;
  unsigned char low, high;
};

Lead lead_of(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, 0xBF};
  if (byte == 0xE0) return {2, 0xA0, 0xBF};
  if (byte == 0xED) return {2, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {2, 0x80, 0xBF};
  if (byte == 0xF0) return {3, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {3, 0x80, 0xBF};
  if (byte == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

bool is_final(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool is_parameter_or_intermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }

}  // namespace

void KeyDecoder::clear() {
  state_ = State::none;
  held_.clear();
  keys_.clear();
}

bool KeyDecoder::take(Key& key) {
  if (keys_.empty()) return false;
  key = std::move(keys_.front());
  keys_.pop_front();
  return true;
}

void KeyDecoder::finish(Key::Kind kind) {
  keys_.push_back({kind, std::move(held_)});
  held_.clear();
  state_ = State::none;
}

void KeyDecoder::start(unsigned char byte) {
  held_ = std::string(1, static_cast<char>(byte));
  if (byte == keys::escape) {
    state_ = State::escape;
    return;
  }
  if (byte < 0x80) return finish(Key::Kind::byte);
  const Lead lead = lead_of(byte);
  if (lead.continuations == 0) return finish(Key::Kind::invalid);
  state_ = State::utf8;
  needed_ = lead.continuations;
  low_ = lead.low;
  high_ = lead.high;
}

void KeyDecoder::feed(unsigned char byte) {
  const char c = static_cast<char>(byte);
  switch (state_) {
    case State::none:
      return start(byte);
    case State::escape:
      held_ += c;
      if (byte == '[') {
        state_ = State::csi;
      } else if (byte == 'O') {
        state_ = State::ss3;
      } else if (lead_of(byte).continuations != 0) {
        // Alt with a letter beyond ASCII: the whole character belongs to it.
        const Lead lead = lead_of(byte);
        state_ = State::escape_utf8;
        needed_ = lead.continuations;
        low_ = lead.low;
        high_ = lead.high;
      } else {
        finish(Key::Kind::sequence);
      }
      return;
    case State::csi:
      if (is_final(byte)) {
        held_ += c;
        return finish(Key::Kind::sequence);
      }
      if (is_parameter_or_intermediate(byte) && held_.size() + 1 < longest_sequence) {
        held_ += c;
        return;
      }
      // Not a part of any sequence: what came before is a key of its own,
      // and this byte starts the next.
      finish(Key::Kind::sequence);
      return start(byte);
    case State::ss3:
      held_ += c;
      return finish(Key::Kind::sequence);
    case State::utf8:
    case State::escape_utf8: {
      const Key::Kind cut = state_ == State::utf8 ? Key::Kind::invalid : Key::Kind::sequence;
      if (byte < low_ || byte > high_) {
        finish(cut);
        return start(byte);
      }
      held_ += c;
      low_ = 0x80;
      high_ = 0xBF;
      if (--needed_ == 0) finish(state_ == State::utf8 ? Key::Kind::character : Key::Kind::sequence);
      return;
    }
  }
}

void KeyDecoder::wait_ran_out() {
  switch (state_) {
    case State::none:
      return;
    case State::escape:
      return finish(Key::Kind::byte);  // a lone Escape
    case State::utf8:
      return finish(Key::Kind::invalid);
    case State::csi:
    case State::ss3:
    case State::escape_utf8:
      return finish(Key::Kind::sequence);
  }
}

}  // namespace lexiweave
