#include "console/posix_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "console/fd_writer.h"

extern char** environ;

namespace lexiweave {

namespace {

using Clock = std::chrono::steady_clock;

// How long a job that is being ended has after TERM before KILL.
constexpr auto lp_kill_grace = std::chrono::seconds(2);
// How often a wait for lp to exit looks; lp's exit cannot be polled.
constexpr int exit_look_ms = 5;

int ms_until(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// The command line of a job: lp's own options, then the job's.
std::vector<std::string> lp_arguments(const std::vector<std::string>& job_options) {
  std::vector<std::string> arguments = {"lp", "-s"};
  arguments.insert(arguments.end(), job_options.begin(), job_options.end());
  return arguments;
}

// Starts lp at the first byte, so that an empty job is never sent, and
// submits the job when closed. The job fails when lp cannot be started,
// stops reading, exits with a non-zero status, or makes no progress within
// the limit; close reports why on standard error.
//
// lp runs in a process group of its own, which is what is ended. A job
// that is not closed normally (a signal, an error unwinding the run) is
// cancelled: lp is ended and reaped before its input is closed, so that it
// never sees the end of a half-fed job and prints nothing.
class PrinterStream final : public OutputStream {
 public:
  // options: lp's options for this job.
  PrinterStream(const FailureReport& report, Terminal* screen, const PrinterWatch& watch,
                std::vector<std::string> options)
      : OutputStream(Kind::printer),
        report_(report),
        screen_(screen),
        watch_(watch),
        options_(std::move(options)),
        writer_([this] { return start_lp(); }) {
    writer_.wait_with([this](int) { return wait_writable(); });
  }
  ~PrinterStream() override { cancel(); }
  PrinterStream(const PrinterStream&) = delete;
  PrinterStream& operator=(const PrinterStream&) = delete;

  void write(std::string_view bytes) override {
    end_if_signalled();
    writer_.write(bytes);
    note_write_error();
  }

  bool close() override {
    end_if_signalled();
    writer_.flush();
    note_write_error();
    if (pipe_ >= 0) {
      ::close(pipe_);
      pipe_ = -1;
    }
    if (child_ > 0) wait_for_exit();
    if (failed_) {
      if (screen_ != nullptr) screen_->flush();
      report_.say("lp", reason_);
    }
    return !failed_;
  }

 private:
  void fail(std::string reason) {
    if (!failed_) reason_ = std::move(reason);
    failed_ = true;
  }

  std::string no_progress() const {
    return "no progress for " + std::to_string(watch_.progress_limit.count()) + " s";
  }

  void end_if_signalled() {
    if (watch_.signals == nullptr || watch_.signals->caught() == 0) return;
    cancel();
    watch_.signals->end_if_caught();
  }

  // Called when the pipe is full: waits until it takes bytes again. lp that
  // takes none within the limit is ended, and the writer gives up.
  bool wait_writable() {
    const auto deadline = Clock::now() + watch_.progress_limit;
    for (;;) {
      end_if_signalled();
      if (wait_watching_keys_here(pipe_, POLLOUT, ms_until(deadline))) return true;
      if (Clock::now() >= deadline) {
        cancel();
        fail(no_progress());
        return false;
      }
    }
  }

  // lp stopped reading (EPIPE): its exit, if it fails, says more.
  void note_write_error() {
    if (writer_.error() != 0) fail(std::strerror(writer_.error()));
  }

  // Reaps lp after its input was closed, within the limit.
  void wait_for_exit() {
    const auto deadline = Clock::now() + watch_.progress_limit;
    for (;;) {
      int status = 0;
      const pid_t done = ::waitpid(child_, &status, WNOHANG);
      if (done == child_) {
        child_ = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
          reason_ = "exited with status " + std::to_string(WEXITSTATUS(status));
          failed_ = true;
        } else if (WIFSIGNALED(status)) {
          reason_ = "killed by signal " + std::to_string(WTERMSIG(status));
          failed_ = true;
        }
        return;
      }
      if (done < 0 && errno != EINTR) {
        // Not ours to wait for (SIGCHLD ignored by someone): no status, so
        // no proof that the job went through.
        child_ = -1;
        fail(std::strerror(errno));
        return;
      }
      end_if_signalled();
      if (Clock::now() >= deadline) {
        cancel();
        fail(no_progress());
        return;
      }
      wait_watching_keys_here(-1, 0, std::min(exit_look_ms, ms_until(deadline)));
    }
  }

  // Keys typed while lp runs wait for their question, but the interrupt
  // key ends the run at once, and the job first.
  bool wait_watching_keys_here(int fd, short events, int timeout_ms) {
    try {
      return wait_watching_keys(fd, events, watch_.signals, screen_, timeout_ms);
    } catch (...) {
      cancel();
      throw;
    }
  }

  // Ends lp's process group (TERM, then KILL), reaps lp, and only then
  // closes its input. Never throws: it also runs while the run unwinds.
  void cancel() {
    if (child_ > 0) {
      ::kill(-child_, SIGTERM);
      const auto deadline = Clock::now() + lp_kill_grace;
      while (!has_ended(child_) && Clock::now() < deadline)
        (void)::poll(nullptr, 0, std::min(exit_look_ms, ms_until(deadline)));
      // lp, ended or not, is not reaped yet, so its group's id is still its
      // own: whatever else it started goes too.
      ::kill(-child_, SIGKILL);
      int status = 0;
      while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
      }
      child_ = -1;
    }
    if (pipe_ >= 0) {
      ::close(pipe_);
      pipe_ = -1;
    }
  }

  // Whether lp has exited, leaving it to be reaped.
  static bool has_ended(pid_t child) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
      return errno != EINTR;  // nothing left to wait for
    return info.si_pid == child;
  }

  // The write end of lp's standard input, or -1 when lp cannot be started.
  int start_lp() {
    if (screen_ != nullptr) screen_->flush();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      fail(std::strerror(errno));
      return -1;
    }
    // Only our end waits with poll; lp reads as usual.
    (void)::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // We ignore SIGPIPE and SIGXFSZ; lp should not inherit that, nor a
    // blocked signal.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> arguments = lp_arguments(options_);
    std::vector<char*> argv(arguments.size() + 1, nullptr);
    std::transform(arguments.begin(), arguments.end(), argv.begin(),
                   [](std::string& argument) { return argument.data(); });
    pid_t child = -1;
    const int error =
        ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    if (error != 0) {
      ::close(ends[1]);
      fail(std::strerror(error));
      return -1;
    }
    child_ = child;
    pipe_ = ends[1];
    return pipe_;
  }

  const FailureReport& report_;
  Terminal* screen_;
  PrinterWatch watch_;
  std::vector<std::string> options_;
  pid_t child_ = -1;
  int pipe_ = -1;
  bool failed_ = false;
  std::string reason_;  // why the job failed
  FdWriter writer_;  // last: its first flush starts lp, which sets the fields above
};

}  // namespace

std::unique_ptr<OutputStream> PosixDevices::create_file(const std::string& name) {
  // Opening a FIFO waits for its reader, who must see the question first.
  if (screen_ != nullptr) screen_->flush();
  return open_page_file(name, calls_ != nullptr ? *calls_ : system_calls_, report_,
                        printer_.signals, screen_);
}

std::unique_ptr<OutputStream> PosixDevices::open_printer(const PageExtent& page) {
  return std::make_unique<PrinterStream>(report_, screen_, printer_, text_filter_options(page));
}

void PosixDevices::report_failure(std::string_view name, std::string_view reason) {
  report_.say(name, reason);
}

DrawingSetup PosixDevices::drawing_setup() {
  if (!font_) font_ = PageFont::find();
  return {system_paper_size(), &*font_, source_date_epoch()};
}

std::chrono::seconds lp_progress_limit_from(const char* value) {
  if (value == nullptr || *value == 0) return lp_progress_limit;
  long seconds = 0;
  for (const char* c = value; *c != 0; ++c) {
    if (*c < '0' || *c > '9') return lp_progress_limit;
    seconds = seconds * 10 + (*c - '0');
    if (seconds > 3600) return lp_progress_limit;
  }
  if (seconds < 1) return lp_progress_limit;
  return std::chrono::seconds(seconds);
}

}  // namespace lexiweave
