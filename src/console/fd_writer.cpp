#include "console/fd_writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/console.h"
#include "console/signals.h"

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
  while (!failed_ && done < buffer_.size()) {
    if (give_up_ != nullptr && *give_up_ != 0) {
      // The run is ending: what is still held never arrives.
      failed_ = true;
      break;
    }
    const char* from = buffer_.data() + done;
    const std::size_t size = buffer_.size() - done;
    const ssize_t count = write_call_ ? write_call_(fd_, from, size) : ::write(fd_, from, size);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EAGAIN && wait_) {
      if (!wait_(fd_)) failed_ = true;
    } else if (count < 0 && errno == EAGAIN) {
      // A reader slower than the program: the bytes wait for it.
      wait_until_ready(fd_, POLLOUT);
    } else if (count == 0) {
      // Nothing taken and no error: trying again would never end.
      failed_ = true;
    } else if (errno != EINTR) {
      failed_ = true;
      error_ = errno;
    }
  }
  buffer_.clear();
  return !failed_;
}

void FdWriter::give_up_at_signals(const SignalWatch& signals, Terminal* keyboard) {
  give_up_when(signals.caught_flag());
  wait_with([&signals, keyboard](int fd) {
    if (keyboard == nullptr)
      signals.wait_until_ready(fd, POLLOUT);
    else
      wait_watching_keys(fd, POLLOUT, &signals, keyboard, -1);
    return true;
  });
}

void wait_until_ready(int fd, short events) {
  pollfd watched{fd, events, 0};
  (void)::poll(&watched, 1, -1);  // EINTR: the caller looks at the signal
}

bool wait_watching_keys(int fd, short events, const SignalWatch* signals, Terminal* keyboard,
                        int timeout_ms) {
  const int wake = signals != nullptr ? signals->wake_fd() : -1;
  const int keys = keyboard != nullptr ? keyboard->keyboard_fd() : -1;
  // poll passes over the descriptors that are -1.
  pollfd watched[3] = {{fd, events, 0}, {wake, POLLIN, 0}, {keys, POLLIN, 0}};
  if (::poll(watched, 3, timeout_ms) <= 0) return false;  // EINTR: the caller looks again
  if (watched[2].revents != 0) keyboard->look_at_keyboard();
  return watched[0].revents != 0;
}

}  // namespace lexiweave
