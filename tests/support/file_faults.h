// Faults of a real disk for the page file writer, in-process: system calls
// that fail at one chosen step of the write.
#pragma once

#include <cerrno>
#include <string>

#include "console/page_file.h"

namespace lexiweave::testing {

enum class FileStep { create, write, fsync, close, rename };

inline const char* step_name(FileStep step) {
  switch (step) {
    case FileStep::create: return "create";
    case FileStep::write: return "write";
    case FileStep::fsync: return "fsync";
    case FileStep::close: return "close";
    case FileStep::rename: return "rename";
  }
  return "?";
}

// The system's calls, except that one step fails with error. A failing
// write first takes part of the bytes, as a disk that fills up does; a
// failing close still frees its descriptor, as on Linux.
class FailingFileCalls final : public FileCalls {
 public:
  FailingFileCalls(FileStep step, int error) : step_(step), error_(error) {}

  int create(const char* path, mode_t mode) override {
    if (step_ == FileStep::create) return fail();
    return FileCalls::create(path, mode);
  }
  ssize_t write(int fd, const char* bytes, std::size_t size) override {
    if (step_ != FileStep::write) return FileCalls::write(fd, bytes, size);
    if (!wrote_part_ && size > 1) {
      wrote_part_ = true;
      return FileCalls::write(fd, bytes, size / 2);
    }
    return fail();
  }
  int fsync(int fd) override {
    if (step_ == FileStep::fsync) return fail();
    return FileCalls::fsync(fd);
  }
  int close(int fd) override {
    const int closed = FileCalls::close(fd);
    if (step_ == FileStep::close) return fail();
    return closed;
  }
  int rename(const char* from, const char* to) override {
    if (step_ == FileStep::rename) return fail();
    return FileCalls::rename(from, to);
  }

  int failures = 0;  // how often the step was made to fail

 private:
  int fail() {
    ++failures;
    errno = error_;
    return -1;
  }

  FileStep step_;
  int error_;
  bool wrote_part_ = false;
};

}  // namespace lexiweave::testing
