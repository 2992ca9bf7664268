/*
 * Hands out the held bytes in order, at most size per call, then returns 0 at the end.
 */
#include "support/string_streams.h"

#include <algorithm>
#include <cstring>

namespace lexiweave {

std::size_t StringSource::read_some(char* buffer, std::size_t size) {
  const std::size_t count = std::min(size, bytes_.size() - at_);
  std::memcpy(buffer, bytes_.data() + at_, count);
  at_ += count;
  return count;
}

}  // namespace lexiweave
