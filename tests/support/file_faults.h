// Faults of a real disk for the page file writer, in-process: system calls
// that fail at one chosen step of the write, and the standard error of this
// process caught in a file, to read what the writer said there.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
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

// While alive, this process's standard error goes to a file; text() reads
// what arrived so far.
class CaughtStderr {
 public:
  CaughtStderr() {
    std::fflush(stderr);
    char pattern[] = "/tmp/lexiweave-stderr-XXXXXX";
    file_ = ::mkstemp(pattern);
    if (file_ < 0) throw std::runtime_error("mkstemp failed");
    ::unlink(pattern);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(file_, STDERR_FILENO);
  }
  ~CaughtStderr() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    ::close(file_);
  }
  CaughtStderr(const CaughtStderr&) = delete;
  CaughtStderr& operator=(const CaughtStderr&) = delete;

  std::string text() const {
    std::string bytes;
    char buffer[4096];
    for (off_t at = 0;;) {
      const ssize_t count = ::pread(file_, buffer, sizeof buffer, at);
      if (count <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(count));
      at += count;
    }
    return bytes;
  }

 private:
  int file_ = -1;
  int saved_ = -1;
};

}  // namespace lexiweave::testing
