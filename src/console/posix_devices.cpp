#include "console/posix_devices.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "console/fd_writer.h"

extern char** environ;

namespace lexiweave {

namespace {

// Starts `lp -s` at the first byte, so that an empty job is never sent, and
// submits the job when closed. The job fails when lp cannot be started,
// stops reading, or exits with a non-zero status.
class PrinterStream final : public OutputStream {
 public:
  explicit PrinterStream(Terminal* screen)
      : OutputStream(Kind::printer), screen_(screen), writer_([this] { return start_lp(); }) {}
  ~PrinterStream() override { close(); }

  void write(std::string_view bytes) override { writer_.write(bytes); }

  bool close() override {
    if (!writer_.flush()) ok_ = false;
    if (pipe_ >= 0) {
      ::close(pipe_);
      pipe_ = -1;
    }
    if (child_ > 0) {
      int status = 0;
      while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
      }
      child_ = -1;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok_ = false;
    }
    return ok_;
  }

 private:
  // The write end of lp's standard input, or -1 when lp cannot be started.
  int start_lp() {
    if (screen_ != nullptr) screen_->flush();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // We ignore SIGPIPE and SIGXFSZ; lp should not inherit that.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    char lp[] = "lp";
    char silent[] = "-s";
    char* argv[] = {lp, silent, nullptr};
    pid_t child = -1;
    const int error = ::posix_spawnp(&child, lp, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    if (error != 0) {
      ::close(ends[1]);
      return -1;
    }
    child_ = child;
    pipe_ = ends[1];
    return pipe_;
  }

  Terminal* screen_;
  pid_t child_ = -1;
  int pipe_ = -1;
  bool ok_ = true;
  FdWriter writer_;  // last: its first flush starts lp, which sets the fields above
};

}  // namespace

std::unique_ptr<OutputStream> PosixDevices::create_file(const std::string& name) {
  // Opening a FIFO waits for its reader, who must see the question first.
  if (screen_ != nullptr) screen_->flush();
  return open_page_file(name, calls_ != nullptr ? *calls_ : system_calls_, program_);
}

std::unique_ptr<OutputStream> PosixDevices::open_printer() {
  return std::make_unique<PrinterStream>(screen_);
}

}  // namespace lexiweave
