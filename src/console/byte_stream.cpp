#include "console/byte_stream.h"

#include <unistd.h>

#include <cerrno>

namespace lexiweave {

std::size_t FdSource::read_some(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(fd_, buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return 0;
  }
}

}  // namespace lexiweave
