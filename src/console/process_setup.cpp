#include "console/process_setup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>

#include "console/posix_devices.h"

namespace lexiweave {

void keep_standard_descriptors_open() {
  // In ascending order the lowest free descriptor, which open takes, is fd.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
      (void)::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
}

RunSurroundings prepare_run() {
  (void)::signal(SIGPIPE, SIG_IGN);  // cannot fail for a valid signal number
  (void)::signal(SIGXFSZ, SIG_IGN);
  RunSurroundings found;
  found.keyboard_is_terminal = ::isatty(STDIN_FILENO) != 0;
  if (found.keyboard_is_terminal) (void)std::setlocale(LC_CTYPE, "");
  found.lp_progress_limit = lp_progress_limit_from(std::getenv("LEXIWEAVE_LP_TIMEOUT"));
  return found;
}

}  // namespace lexiweave
