/*
 * Runs open_page_file against real files in a temporary folder and checks what is left there: the
 * page's bytes, the inode, the mode and owner, the folder's entries and the words reported. Most
 * tests go through the fixture's write_page_file, which opens, writes and closes in one go; those
 * that must act between opening and closing hold the stream themselves. Failures come from a
 * FailingFileCalls handed in place of the real system calls, set to one step and one errno.
 * Reports gather in one sink per test, and said() returns what was added since its last call.
 */
#include "console/page_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "support/file_faults.h"
#include "support/files.h"
#include "support/string_streams.h"

namespace lexiweave {
namespace {

namespace fs = std::filesystem;
using testing::FailingFileCalls;
using testing::FileStep;
using testing::TempDir;

// 15 bytes against the 29 of new_page. Tests of writing in place start from old_page twice, 30
// bytes, so that a missing truncation would leave a byte of the old page at the end.
const std::string old_page = "the old page\r\n\f";
const std::string new_page = "A NEW PAGE\r\nWITH TWO LINES\r\n\f";

// Uses lstat, so a symbolic link would be described itself and not the file it leads to.
struct stat status_of(const fs::path& path) {
  struct stat found {};
  EXPECT_EQ(::lstat(path.c_str(), &found), 0) << path;
  return found;
}

class PageFile : public ::testing::Test {
 protected:
  // Gives an absolute or relative name just as dir.path does; the reports are compared with this
  // same string, since the stream reports the name as typed.
  std::string path(const std::string& name) const { return (dir.path / name).string(); }

  // Writes new_page to name; true when the writer says every byte arrived.
  bool write_page_file(const std::string& name, FileCalls& calls) {
    auto file = open_page_file(name, calls, report);
    if (!file) return false;
    // Two writes show that the stream joins its pieces; nothing reaches the file before close,
    // which is therefore where a failing write, fsync or rename shows up.
    file->write(new_page.substr(0, 10));
    file->write(new_page.substr(10));
    return file->close();
  }

  // What the writer said on its standard error since the last look.
  std::string said() {
    // The sink keeps everything written to it, so seen marks where the last look stopped. Calling
    // said() and dropping the result discards earlier reports.
    std::string text = errors.bytes().substr(seen);
    seen = errors.bytes().size();
    return text;
  }

  TempDir dir;
  FileCalls system;
  // Declared before report, whose constructor takes it: members are built in the order they are
  // declared.
  StringSink errors;
  FailureReport report{"lexiweave-k", errors};
  std::size_t seen = 0;
};

TEST_F(PageFile, ReplacesTheOldFileByRenamingANewOne) {
  testing::write_file(path("page.txt"), old_page);
  // The old file still exists while the new one is created beside it, so the two cannot share an
  // inode number. A changed number therefore proves a rename, and an equal one a write in place.
  const ino_t old_inode = status_of(path("page.txt")).st_ino;
  EXPECT_TRUE(write_page_file(path("page.txt"), system));
  EXPECT_EQ(testing::read_file(path("page.txt")), new_page);
  EXPECT_NE(status_of(path("page.txt")).st_ino, old_inode);
  EXPECT_EQ(testing::folder_entries(dir.path), std::set<std::string>{"page.txt"});
}

// Every step that can fail leaves the old file exactly as it was and no new
// file behind, says the reason on standard error, and tells the caller.
TEST_F(PageFile, AFailureAtAnyStepKeepsTheOldFileAndRemovesTheNewOne) {
  struct Case {
    FileStep step;
    int error;
  };
  // None of these errors is among those that refused() accepts, so no case may fall back to
  // writing in place, which would empty the old file first.
  const Case cases[] = {
      {FileStep::create, EIO},   {FileStep::create, ENOSPC}, {FileStep::write, ENOSPC},
      {FileStep::write, EFBIG},  {FileStep::write, EDQUOT},  {FileStep::fsync, EIO},
      {FileStep::close, EIO},    {FileStep::rename, EIO},    {FileStep::rename, ENOSPC},
  };
  for (const Case& c : cases) {
    for (const bool existing : {true, false}) {
      if (!existing && c.step == FileStep::create) continue;  // see the next test
      SCOPED_TRACE(std::string(testing::step_name(c.step)) + " fails with " +
                   std::strerror(c.error) + (existing ? ", over an old file" : ", a new name"));
      fs::remove(path("page.txt"));
      if (existing) testing::write_file(path("page.txt"), old_page);
      FailingFileCalls calls(c.step, c.error);
      (void)said();
      EXPECT_FALSE(write_page_file(path("page.txt"), calls));
      EXPECT_GE(calls.failures, 1);
      if (existing) {
        EXPECT_EQ(testing::read_file(path("page.txt")), old_page);
        EXPECT_EQ(testing::folder_entries(dir.path), std::set<std::string>{"page.txt"});
      } else {
        EXPECT_EQ(testing::folder_entries(dir.path), std::set<std::string>{});
      }
      // Compares the whole text, so a second report of the same failure would fail the test as
      // well.
      EXPECT_EQ(said(),
                "lexiweave-k: " + path("page.txt") + ": " + std::strerror(c.error) + "\n");
    }
  }
}

// A new name whose new file cannot be made is created directly: nothing
// can be lost there.
TEST_F(PageFile, ANewNameIsCreatedDirectlyWhereTheNewFileCannotBeMade) {
  // The fallback opens the name with the system's own open and not through calls.create, so the
  // injected error does not strike it again.
  FailingFileCalls calls(FileStep::create, EIO);
  EXPECT_TRUE(write_page_file(path("page.txt"), calls));
  EXPECT_EQ(testing::read_file(path("page.txt")), new_page);
  EXPECT_EQ(testing::folder_entries(dir.path), std::set<std::string>{"page.txt"});
}

// A folder that refuses the new file or its rename while the file itself is
// writable: the page is written in place, into the same file.
TEST_F(PageFile, RefusedCreationOrRenameWritesInPlace) {
  // All these errors are ones refused() accepts. A refused creation empties the old file while
  // opening; a refused rename does so only in close, which then writes the page a second time from
  // memory.
  const std::pair<FileStep, int> cases[] = {{FileStep::create, EACCES},
                                            {FileStep::create, ENAMETOOLONG},
                                            {FileStep::rename, EPERM},
                                            {FileStep::rename, EXDEV},
                                            {FileStep::rename, EBUSY}};
  for (const auto& [step, error] : cases) {
    SCOPED_TRACE(std::string(testing::step_name(step)) + " refused with " + std::strerror(error));
    testing::write_file(path("page.txt"), old_page + old_page);
    const ino_t inode = status_of(path("page.txt")).st_ino;
    FailingFileCalls calls(step, error);
    EXPECT_TRUE(write_page_file(path("page.txt"), calls));
    EXPECT_EQ(testing::read_file(path("page.txt")), new_page);
    EXPECT_EQ(status_of(path("page.txt")).st_ino, inode);
    EXPECT_EQ(testing::folder_entries(dir.path), std::set<std::string>{"page.txt"});
  }
}

// The file whose right to be written was checked when it was opened takes
// the page, not whatever holds the name by the time the rename is refused.
TEST_F(PageFile, ARefusedRenameWritesTheFileThatWasOpened) {
  testing::write_file(path("page.txt"), old_page);
  FailingFileCalls calls(FileStep::rename, EPERM);
  auto file = open_page_file(path("page.txt"), calls, report);
  ASSERT_TRUE(file);
  // The second name keeps the opened file reachable once page.txt is taken over below. Made after
  // opening, it comes too late for the link count check, which would otherwise have chosen writing
  // in place from the start.
  fs::create_hard_link(path("page.txt"), path("opened.txt"));
  testing::write_file(path("other.txt"), "another file\n");
  fs::rename(path("other.txt"), path("page.txt"));
  file->write(new_page);
  EXPECT_TRUE(file->close());
  EXPECT_EQ(testing::read_file(path("opened.txt")), new_page);
  EXPECT_EQ(testing::read_file(path("page.txt")), "another file\n");
}

// The run ends (ProgramEnd unwinding) between opening and closing.
TEST_F(PageFile, AStreamDroppedBeforeItsCloseLeavesTheOldFileAlone) {
  testing::write_file(path("old.txt"), old_page);
  // The first name takes the path for an existing file, the second the one for a new name.
  for (const char* name : {"old.txt", "new.txt"}) {
    SCOPED_TRACE(name);
    auto file = open_page_file(path(name), system, report);
    ASSERT_TRUE(file);
    file->write(new_page);
    // Two entries in both rounds: old.txt and the temporary file. In the second round new.txt
    // itself does not exist, as only a rename would create it.
    EXPECT_EQ(testing::folder_entries(dir.path).size(), 2u);  // the new file is there
    file.reset();
    EXPECT_EQ(testing::folder_entries(dir.path), std::set<std::string>{"old.txt"});
    EXPECT_EQ(testing::read_file(path("old.txt")), old_page);
  }
}

// A signal that would end the run waits until the new file is renamed or
// gone, so that no end of the run leaves it behind.
std::set<std::string>* seen_at_signal = nullptr;
// A signal handler receives nothing but the signal's number, so the folder and the place for the
// result reach it through these pointers, set before the handler is installed.
const fs::path* signal_folder = nullptr;
extern "C" void note_folder(int) { *seen_at_signal = testing::folder_entries(*signal_folder); }

TEST_F(PageFile, EndingSignalsWaitUntilTheNewFileIsRenamed) {
  for (const int number : {SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGRTMIN + 2}) {
    SCOPED_TRACE(number);
    std::set<std::string> seen;
    seen_at_signal = &seen;
    signal_folder = &dir.path;
    struct sigaction action {}, previous{};
    action.sa_handler = note_folder;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(number, &action, &previous), 0);
    testing::write_file(path("page.txt"), old_page);
    auto file = open_page_file(path("page.txt"), system, report);
    ASSERT_TRUE(file);
    ::raise(number);
    // raise has returned without the handler running, so the signal is pending. No watch was
    // passed: the holding does not depend on one.
    EXPECT_TRUE(seen.empty()) << "the signal came while the new file existed";
    file->write(new_page);
    EXPECT_TRUE(file->close());
    ::sigaction(number, &previous, nullptr);
    // The handler ran inside close, when the signals were released. Had that come before the
    // rename, the temporary name would be in the set too.
    EXPECT_EQ(seen, std::set<std::string>{"page.txt"});
    EXPECT_EQ(testing::read_file(path("page.txt")), new_page);
  }
}

TEST_F(PageFile, TheReplacedFileKeepsItsPermissionBits) {
  // A umask that takes bits away shows that the mode is set explicitly: 0606 passed to the
  // creating open gives 0604 under 022, and only the later fchmod, which ignores the umask,
  // restores 0606.
  const mode_t umask_found = ::umask(022);
  for (const mode_t mode : {0600, 0640, 0606, 0444, 0755, 02750}) {
    // Printed in decimal: 0640 appears as 416.
    SCOPED_TRACE(std::to_string(mode));
    // Removing needs rights on the folder only, so this also clears a file that the previous round
    // left read-only.
    fs::remove(path("page.txt"));
    testing::write_file(path("page.txt"), old_page);
    ASSERT_EQ(::chmod(path("page.txt").c_str(), mode), 0);
    // Root may open a 0444 file for writing, so for root this mode goes through the replacement
    // below like the others.
    if (mode == 0444 && ::geteuid() != 0) {
      // The user may not write it: it is not replaced either.
      EXPECT_FALSE(write_page_file(path("page.txt"), system));
      EXPECT_EQ(testing::read_file(path("page.txt")), old_page);
      EXPECT_NE(said().find("Permission denied"), std::string::npos);
      continue;
    }
    EXPECT_TRUE(write_page_file(path("page.txt"), system));
    EXPECT_EQ(testing::read_file(path("page.txt")), new_page);
    EXPECT_EQ(status_of(path("page.txt")).st_mode & 07777, mode);
  }
  ::umask(umask_found);
}

TEST_F(PageFile, ANewFileGetsTheModeOfACreatedFile) {
  // 0666 under a umask of 027 leaves 0640, the mode expected below. The temporary file gets it at
  // creation and the rename carries it over.
  const mode_t umask_found = ::umask(027);
  EXPECT_TRUE(write_page_file(path("page.txt"), system));
  ::umask(umask_found);
  EXPECT_EQ(status_of(path("page.txt")).st_mode & 07777, 0640u);
}

TEST_F(PageFile, TheReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
  testing::write_file(path("page.txt"), old_page);
  ASSERT_EQ(::chown(path("page.txt").c_str(), 65534, 65534), 0);
  // Set after the chown, which can clear the set-user-id bit.
  ASSERT_EQ(::chmod(path("page.txt").c_str(), 04640), 0);
  EXPECT_TRUE(write_page_file(path("page.txt"), system));
  const struct stat after = status_of(path("page.txt"));
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(after.st_gid, 65534u);
  EXPECT_EQ(after.st_mode & 07777, 04640u);
  EXPECT_EQ(testing::read_file(path("page.txt")), new_page);
}

TEST_F(PageFile, ALinkKeepsPointingWhereItDidAndItsTargetIsReplaced) {
  fs::create_directory(dir.path / "pages");
  testing::write_file(dir.path / "pages" / "real.txt", old_page);
  fs::create_directory(dir.path / "links");
  fs::create_symlink("../pages/real.txt", dir.path / "links" / "page.txt");
  // Both links must be resolved for the new file to land beside real.txt; that is why the entries
  // of both folders are checked.
  fs::create_symlink("page.txt", dir.path / "links" / "second.txt");  // a link to a link
  for (const char* name : {"page.txt", "second.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(write_page_file((dir.path / "links" / name).string(), system));
    EXPECT_EQ(fs::read_symlink(dir.path / "links" / "page.txt"), "../pages/real.txt");
    EXPECT_EQ(fs::read_symlink(dir.path / "links" / "second.txt"), "page.txt");
    EXPECT_EQ(testing::read_file(dir.path / "pages" / "real.txt"), new_page);
    EXPECT_EQ(testing::folder_entries(dir.path / "pages"), std::set<std::string>{"real.txt"});
    EXPECT_EQ(testing::folder_entries(dir.path / "links"), (std::set<std::string>{"page.txt", "second.txt"}));
    // Puts the old page back, so the second round cannot pass on the result of the first.
    testing::write_file(dir.path / "pages" / "real.txt", old_page);
  }
}

TEST_F(PageFile, AFileWithTwoNamesIsWrittenInPlaceSoThatBothSeeThePage) {
  testing::write_file(path("page.txt"), old_page + old_page);
  fs::create_hard_link(path("page.txt"), path("other.txt"));
  EXPECT_TRUE(write_page_file(path("page.txt"), system));
  EXPECT_EQ(testing::read_file(path("page.txt")), new_page);
  EXPECT_EQ(testing::read_file(path("other.txt")), new_page);
  // A rename would have left page.txt as a new file with a count of 1.
  EXPECT_EQ(fs::hard_link_count(path("page.txt")), 2u);
}

TEST_F(PageFile, ADeviceIsWrittenInPlace) {
  EXPECT_TRUE(write_page_file("/dev/null", system));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // /dev/full opens without trouble and refuses the bytes with ENOSPC, so the failure comes from
  // close and not from opening.
  EXPECT_FALSE(write_page_file("/dev/full", system));
  EXPECT_EQ(said(), "lexiweave-k: /dev/full: No space left on device\n");
}

TEST_F(PageFile, ANameHoldingANulOpensNothing) {
  const FailureReport as_p("p", errors);
  // The NUL is appended as a std::string because a literal would end at it. The empty folder shows
  // that the part before the NUL was not opened as a file of its own.
  EXPECT_FALSE(open_page_file(path("page.txt") + std::string(1, '\0') + "x", system, as_p));
  EXPECT_TRUE(testing::folder_entries(dir.path).empty());
  EXPECT_EQ(said(), "p: " + path("page.txt") + ": Invalid argument\n");
}

}  // namespace
}  // namespace lexiweave
