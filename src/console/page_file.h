// Page files on the real file system, written so that a failing write never
// costs the user the file that was there before.
//
// A regular file, or a name that does not exist yet, is written to a new
// file ".NAME.XXXXXX" in the same folder, flushed with fsync, closed, and
// only then renamed over the name. Until that rename the old file is
// untouched; any failure, and any end of the run before it, removes the new
// file. The replaced file keeps its permission bits, owner and group; a
// symbolic link keeps pointing where it did and its target is replaced.
//
// Where a rename would be wrong the page is written in place, truncating
// the file as it is opened: a name that is not a regular file (a device,
// a FIFO, /dev/null), a file with more than one hard link (the other names
// would keep the old page), a file of another owner (a rename would make it
// ours), a folder that refuses a new file or the rename while the file
// itself is writable. A file the user may not write is never replaced: a
// rename would defeat its protection.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/failure_report.h"
#include "console/signals.h"

namespace lexiweave {

// The system calls that carry a page file's bytes to the disk, one for each
// step of the write. The program uses these; a test passes its own to make
// one step fail.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  // Creates a file that must not exist yet, for writing; -1 and errno when
  // that is not possible.
  virtual int create(const char* path, mode_t mode);
  virtual ssize_t write(int fd, const char* bytes, std::size_t size);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);
};

// Opens the page file name for writing. Null when it cannot be opened; the
// reason is then said through report, as it is when the stream's close
// fails. With a watch, an ending signal ends a wait for the file (a FIFO
// without a reader, a device or a reader that takes no bytes) and the run,
// with nothing said: the old file is kept and the new one removed as at any
// other end of the run. With a keyboard whose keys act while the program
// is busy (a terminal), such a wait watches them too: the interrupt key
// ends it as it ends any other, and the suspend key stops the run.
std::unique_ptr<OutputStream> open_page_file(const std::string& name, FileCalls& calls,
                                             const FailureReport& report,
                                             const SignalWatch* signals = nullptr,
                                             Terminal* keyboard = nullptr);

}  // namespace lexiweave
