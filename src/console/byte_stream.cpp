#include "console/byte_stream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace lexiweave {

std::size_t FdSource::read_some(char* buffer, std::size_t size) {
  for (;;) {
    if (signals_ != nullptr) {
      signals_->end_if_caught();
      // A pipe may keep the read waiting: the signal's wake-up ends it.
      const bool ready = signals_->wait_until_ready(fd_, POLLIN);
      signals_->end_if_caught();
      if (!ready) continue;
    }
    const ssize_t count = ::read(fd_, buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    // An input that does not block has no answer yet: it is not the end.
    // With a watch, the poll above waits for it.
    if (errno == EAGAIN) {
      if (signals_ == nullptr) wait_until_ready(fd_, POLLIN);
    } else if (errno != EINTR) {
      return 0;
    }
  }
}

}  // namespace lexiweave
