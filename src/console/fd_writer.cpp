#include "console/fd_writer.h"

#include <unistd.h>

#include <cerrno>

namespace lexiweave {

void FdWriter::write(std::string_view bytes) {
  if (failed_) return;
  buffer_ += bytes;
  if (buffer_.size() >= buffer_limit) flush();
}

bool FdWriter::flush() {
  if (!failed_ && !buffer_.empty() && fd_ < 0) {
    if (open_) fd_ = open_();
    if (fd_ < 0) failed_ = true;
  }
  std::size_t done = 0;
  while (!failed_ && done < buffer_.size() && (give_up_ == nullptr || *give_up_ == 0)) {
    const ssize_t count = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (count > 0)
      done += static_cast<std::size_t>(count);
    else if (count < 0 && errno != EINTR)
      failed_ = true;
  }
  buffer_.clear();
  return !failed_;
}

}  // namespace lexiweave
