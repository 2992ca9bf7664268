#include "console/failure_report.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/fd_writer.h"
#include "console/visible_text.h"

namespace lexiweave {

void report_failure(std::string_view program, std::string_view name, std::string_view reason) {
  std::string line;
  line.append(program).append(": ").append(visible_text(name)).append(": ").append(reason).append("\n");
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t count = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) {
      wait_until_ready(STDERR_FILENO, POLLOUT);
      continue;
    }
    if (count <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(count));
  }
}

}  // namespace lexiweave
