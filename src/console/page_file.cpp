#include "console/page_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/fd_writer.h"
#include "console/signals.h"

namespace lexiweave {

int FileCalls::create(const char* path, mode_t mode) {
  return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

ssize_t FileCalls::write(int fd, const char* bytes, std::size_t size) {
  return ::write(fd, bytes, size);
}

int FileCalls::fsync(int fd) { return ::fsync(fd); }

int FileCalls::close(int fd) { return ::close(fd); }

int FileCalls::rename(const char* from, const char* to) { return ::rename(from, to); }

namespace {

// How often the open of a FIFO at a terminal looks for its reader; a
// reader's coming cannot be polled.
constexpr int reader_look_ms = 20;

// 0, or the errno of the first failing write; EINTR when an ending signal
// stopped the writing.
int write_all(FileCalls& calls, const SignalWatch* signals, Terminal* keyboard, int fd,
              std::string_view bytes) {
  FdWriter writer(fd);
  writer.write_through(
      [&calls](int to, const char* from, std::size_t size) { return calls.write(to, from, size); });
  // A FIFO or a device whose reader stops reading is waited for, but not
  // past a signal, nor past the interrupt key.
  if (signals != nullptr) writer.give_up_at_signals(*signals, keyboard);
  writer.write(bytes);
  if (writer.flush()) return 0;
  return writer.error() != 0 ? writer.error() : EINTR;
}

// Refusals that say only that this folder or name cannot take the new file
// or its rename; writing in place is then the way left. Other errors (a
// full disk, an I/O error) would hit a write in place as well, and with the
// old file already emptied.
bool refused(int error) {
  return error == EACCES || error == EPERM || error == ENAMETOOLONG || error == EROFS ||
         error == EBUSY || error == EXDEV;
}

// The new file's name beside path: ".NAME.XXXXXX". The letters need not be
// unguessable: the file is created with O_EXCL, and a name that is taken
// only means another try.
std::string temporary_name(const std::string& path) {
  static constexpr char letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6];
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    auto mixed = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    mixed ^= static_cast<unsigned long long>(::getpid()) << 20;
    for (unsigned char& r : random) {
      r = static_cast<unsigned char>(mixed);
      mixed = mixed * 6364136223846793005ULL + 1442695040888963407ULL;
    }
  }
  const std::size_t slash = path.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  std::string name = path.substr(0, base) + "." + path.substr(base) + ".";
  for (const unsigned char r : random) name += letters[r % (sizeof letters - 1)];
  return name;
}

// Creates the new file beside path; its descriptor, or -1 with errno.
int create_beside(FileCalls& calls, const std::string& path, mode_t mode, std::string& made) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    made = temporary_name(path);
    const int fd = calls.create(made.c_str(), mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

struct Opener;

class PageFileStream final : public OutputStream {
 public:
  // Writes into fd, a file opened (and emptied) in place.
  PageFileStream(const Opener& opener, int fd);

  // Writes into the new file fd at temporary, renamed over target at close.
  // old_fd is the old file opened for writing (or -1 when there is none),
  // in case the rename is refused.
  PageFileStream(const Opener& opener, int fd, std::string temporary, std::string target,
                 int old_fd, std::unique_ptr<EndingSignalsHeld> held);

  ~PageFileStream() override {
    if (fd_ >= 0) (void)calls_.close(fd_);
    remove_new_file();
  }
  PageFileStream(const PageFileStream&) = delete;
  PageFileStream& operator=(const PageFileStream&) = delete;

  // The page stays in memory until close: the old file must not change
  // before the new one is complete, and a refused rename still needs it.
  void write(std::string_view bytes) override { bytes_ += bytes; }

  bool close() override {
    if (fd_ < 0) return false;
    const int error = temporary_.empty() ? finish_in_place(std::exchange(fd_, -1)) : replace();
    bytes_.clear();
    // A run that a signal ends says nothing of the page it left unwritten.
    if (signals_ != nullptr) signals_->end_if_caught();
    if (error != 0) report_.say(name_, std::strerror(error));
    return error == 0;
  }

 private:
  // 0, or the errno of the step that failed.
  int finish_in_place(int fd) {
    int error = 0;
    try {
      error = write_all(calls_, signals_, keyboard_, fd, bytes_);
    } catch (...) {
      (void)calls_.close(fd);  // a key ended the run
      throw;
    }
    if (calls_.close(fd) != 0 && error == 0) error = errno;
    return error;
  }

  int replace() {
    int error = write_all(calls_, signals_, keyboard_, fd_, bytes_);
    if (error == 0 && calls_.fsync(fd_) != 0) error = errno;
    if (calls_.close(std::exchange(fd_, -1)) != 0 && error == 0) error = errno;
    if (error == 0 && calls_.rename(temporary_.c_str(), target_.c_str()) == 0) {
      temporary_.clear();
      remove_new_file();
      return 0;
    }
    if (error == 0) error = errno;
    // Taken before the new file goes: its removal closes the old file's
    // descriptor and lets the signals through, and the old file, once
    // emptied below, must get the whole page.
    int fd = std::exchange(old_fd_, -1);
    const std::unique_ptr<EndingSignalsHeld> held = std::move(held_);
    remove_new_file();
    if (!refused(error)) {
      if (fd >= 0) (void)::close(fd);
      return error;
    }

    // The rename was refused (the name is a mount point, say); the old file,
    // opened when the user's right to write it was checked, can still take
    // the page in place. A name that had no file yet is created now.
    if (fd < 0) fd = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return errno;
    if (signals_ != nullptr && signals_->caught() != 0) {
      (void)::close(fd);
      return EINTR;
    }
    if (::ftruncate(fd, 0) != 0) {
      error = errno;
      (void)::close(fd);
      return error;
    }
    return finish_in_place(fd);
  }

  void remove_new_file() {
    if (!temporary_.empty()) (void)::unlink(temporary_.c_str());
    temporary_.clear();
    if (old_fd_ >= 0) (void)::close(std::exchange(old_fd_, -1));
    if (held_) held_->release();
  }

  FileCalls& calls_;
  const FailureReport& report_;
  const SignalWatch* signals_;
  Terminal* keyboard_;
  std::string name_;  // as typed, for the report
  int fd_;
  std::string temporary_;  // empty when writing in place or once renamed
  std::string target_;
  int old_fd_ = -1;
  // While the new file exists, no end of the run may come between its
  // creation and its rename or removal.
  std::unique_ptr<EndingSignalsHeld> held_;
  std::string bytes_;
};

struct Opener {
  const std::string& name;
  FileCalls& calls;
  const FailureReport& report;
  const SignalWatch* signals;
  Terminal* keyboard;

  std::unique_ptr<OutputStream> refuse(int error) const {
    report.say(name, std::strerror(error));
    return nullptr;
  }

  std::unique_ptr<OutputStream> in_place(int fd) const {
    return std::make_unique<PageFileStream>(*this, fd);
  }

  std::unique_ptr<OutputStream> open_in_place() const {
    for (;;) {
      // A FIFO waits here for its reader; a signal ends the wait (EINTR),
      // and with it the run, which then says nothing of this file.
      const int fd =
          ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd >= 0) return in_place(fd);
      const int error = errno;
      if (signals != nullptr) signals->end_if_caught();
      if (error != EINTR) return refuse(error);
    }
  }

  // A FIFO at a terminal: its open must not wait for a reader out of
  // reach of the keys, so it does not block, and is tried again until a
  // reader comes. The descriptor stays non-blocking, so that the writer's
  // waits for a reader that takes no bytes watch the keys as well.
  std::unique_ptr<OutputStream> open_fifo() const {
    for (;;) {
      const int fd = ::open(name.c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
      if (fd >= 0) {
        struct stat opened {};
        // The name may have become something else since it was looked at.
        if (::fstat(fd, &opened) != 0 || !S_ISFIFO(opened.st_mode))
          (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return in_place(fd);
      }
      const int error = errno;
      if (signals != nullptr) signals->end_if_caught();
      if (error == ENXIO) {
        wait_watching_keys(-1, 0, signals, keyboard, reader_look_ms);
        continue;
      }
      if (error != EINTR) return refuse(error);
    }
  }

  // An existing regular file with one name: path is the file itself (a
  // link's target).
  std::unique_ptr<OutputStream> replace(const std::string& path) const {
    // Opening it for writing asks the system whether the user may write it.
    const int old_fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (old_fd < 0) return refuse(errno);
    const auto empty_in_place = [&] {
      if (::ftruncate(old_fd, 0) != 0) {
        const int error = errno;
        (void)::close(old_fd);
        return refuse(error);
      }
      return in_place(old_fd);
    };
    struct stat old {};
    if (::fstat(old_fd, &old) != 0 || !S_ISREG(old.st_mode) || old.st_nlink != 1)
      return empty_in_place();
    const uid_t user = ::geteuid();
    if (user != 0 && old.st_uid != user) return empty_in_place();

    auto held = std::make_unique<EndingSignalsHeld>();
    std::string temporary;
    const int fd = create_beside(calls, path, old.st_mode & 0777, temporary);
    if (fd < 0) {
      const int error = errno;
      held.reset();
      if (refused(error)) return empty_in_place();
      (void)::close(old_fd);
      return refuse(error);
    }
    // chown clears the set-id bits, so the mode comes after it.
    struct stat made {};
    const bool kept = (::fchown(fd, old.st_uid, old.st_gid) == 0 ||
                       (::fstat(fd, &made) == 0 && made.st_uid == old.st_uid &&
                        made.st_gid == old.st_gid)) &&
                      ::fchmod(fd, old.st_mode & 07777) == 0;
    if (!kept) {
      // A rename would hand the file to another owner or group, or change
      // who may read it.
      (void)calls.close(fd);
      (void)::unlink(temporary.c_str());
      held.reset();
      return empty_in_place();
    }
    return std::make_unique<PageFileStream>(*this, fd, std::move(temporary), path, old_fd,
                                            std::move(held));
  }

  // A name that does not exist yet.
  std::unique_ptr<OutputStream> create() const {
    if (name.empty() || name.ends_with('/')) return open_in_place();
    auto held = std::make_unique<EndingSignalsHeld>();
    std::string temporary;
    // The mode a file created under the name would get.
    const int fd = create_beside(calls, name, 0666, temporary);
    if (fd < 0) {
      // Nothing is lost by creating the name itself; where that fails too,
      // its reason is the one to say.
      held.reset();
      return open_in_place();
    }
    return std::make_unique<PageFileStream>(*this, fd, std::move(temporary), name, -1,
                                            std::move(held));
  }
};

PageFileStream::PageFileStream(const Opener& opener, int fd)
    : OutputStream(Kind::file), calls_(opener.calls), report_(opener.report),
      signals_(opener.signals), keyboard_(opener.keyboard), name_(opener.name), fd_(fd) {}

PageFileStream::PageFileStream(const Opener& opener, int fd, std::string temporary,
                               std::string target, int old_fd,
                               std::unique_ptr<EndingSignalsHeld> held)
    : OutputStream(Kind::file), calls_(opener.calls), report_(opener.report),
      signals_(opener.signals), keyboard_(opener.keyboard), name_(opener.name), fd_(fd),
      temporary_(std::move(temporary)),
      target_(std::move(target)), old_fd_(old_fd), held_(std::move(held)) {}

}  // namespace

std::unique_ptr<OutputStream> open_page_file(const std::string& name, FileCalls& calls,
                                             const FailureReport& report,
                                             const SignalWatch* signals, Terminal* keyboard) {
  const Opener opener{name, calls, report, signals, keyboard};
  // A path cannot hold a NUL; the name would stop short of it and name
  // another file.
  if (const std::size_t nul = name.find('\0'); nul != std::string::npos) {
    report.say(name.substr(0, nul), std::strerror(EINVAL));
    return nullptr;
  }

  struct stat found {};
  if (::stat(name.c_str(), &found) == 0) {
    if (S_ISFIFO(found.st_mode) && keyboard != nullptr && keyboard->keyboard_fd() >= 0)
      return opener.open_fifo();
    if (!S_ISREG(found.st_mode) || found.st_nlink != 1) return opener.open_in_place();
    struct stat link {};
    if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      // The link stays as it is; the file it leads to is replaced.
      char* target = ::realpath(name.c_str(), nullptr);
      if (target == nullptr) return opener.open_in_place();
      const std::string path = target;
      std::free(target);
      return opener.replace(path);
    }
    return opener.replace(name);
  }
  struct stat link {};
  // A link that leads nowhere yet creates its target as the page is opened.
  if (errno == ENOENT && ::lstat(name.c_str(), &link) != 0) return opener.create();
  return opener.open_in_place();
}

}  // namespace lexiweave
