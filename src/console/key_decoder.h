// Typed bytes into whole keys. A terminal sends one key as several bytes:
// an escape sequence for an arrow, a function key or Alt with a key, and
// a UTF-8 character for a letter beyond ASCII. Nothing reads a part of
// such a key as a key of its own. Pure: fed bytes, it answers keys, and
// the caller says when the short wait for the rest of a key ran out.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace lexiweave {

struct Key {
  enum class Kind : unsigned char {
    byte,       // one byte below 128: a printable character or a control
    character,  // one whole, valid UTF-8 character of two to four bytes
    sequence,   // an escape sequence, or Escape with another key (Alt)
    invalid,    // a byte that starts or continues no valid UTF-8 character
  };
  Kind kind = Kind::byte;
  std::string bytes;
};

class KeyDecoder {
 public:
  // The longest escape sequence kept whole; a longer one ends there.
  static constexpr std::size_t longest_sequence = 32;

  void feed(unsigned char byte);
  // The rest of a key did not come in time: what is held is a key of its
  // own (a lone Escape; a cut character is invalid).
  void wait_ran_out();
  // Whether the start of a key is held, waiting for its rest.
  bool holding() const { return !held_.empty(); }
  // The next whole key, if any.
  bool take(Key& key);
  void clear();

 private:
  enum class State : unsigned char { none, escape, csi, ss3, utf8, escape_utf8 };

  void finish(Key::Kind kind);
  void start(unsigned char byte);

  State state_ = State::none;
  std::string held_;
  std::size_t needed_ = 0;                 // continuation bytes still to come
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next one
  std::deque<Key> keys_;
};

}  // namespace lexiweave
