// Page files through the built program: an old file survives every failing
// write (a size limit, a full disk), links and shared files are written
// where they lead, permissions are those of a user who is not root, a FIFO's
// reader sees the question first, and a name that lost bytes opens nothing.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "support/answers.h"
#include "support/other_user.h"
#include "support/program_run.h"

namespace lexiweave {
namespace {

namespace fs = std::filesystem;
using testing::ChildOptions;
using testing::Finished;
using testing::StderrMode;
using testing::TempDir;

const std::string old_page = "the old page, which must survive\r\n";

std::string answers(const std::string& puzzle_file) {
  return testing::answer_lines({"", "20", "16", "3", "ANIMALS", "tiger", "horse", "cat", "N", "Y",
                                "Y", "Y", puzzle_file, "0", "N", "0"});
}

// What the screen shows after the file name was typed, up to the copies
// question, which shows that the dialog went on.
std::string after_name(const std::string& name, const std::string& outcome) {
  return "Enter a file name to receive the puzzle.\r\n" + name + "\r\n" + outcome +
         "How many copies of the puzzle do you want to print? ";
}

const std::string asked_to_the_end = "How many copies of the solution do you want to print? ";

// New files (".NAME.XXXXXX") that a write left behind in folder.
std::vector<std::string> new_files_left(const fs::path& folder) {
  const auto is_new_file = [](const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return name.size() >= 9 && name[0] == '.' && dot == name.size() - 7 && dot > 1 &&
           std::all_of(name.begin() + 1 + static_cast<std::ptrdiff_t>(dot), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
  };
  std::vector<std::string> left;
  for (const std::string& name : testing::folder_entries(folder))
    if (is_new_file(name)) left.push_back(name);
  return left;
}

ino_t inode(const fs::path& path) {
  struct stat found {};
  EXPECT_EQ(::stat(path.c_str(), &found), 0) << path;
  return found.st_ino;
}

class PageFiles : public ::testing::Test {
 protected:
  ChildOptions options(const std::string& puzzle_file) const {
    ChildOptions o;
    o.program = LEXIWEAVE_K;
    o.input = answers(puzzle_file);
    o.folder = work.path;
    o.path_variable = "/usr/bin:/bin:/usr/sbin:/sbin";
    o.stderr_mode = StderrMode::captured;
    o.limit = std::chrono::milliseconds(15000);
    return o;
  }

  Finished run(const ChildOptions& o) const {
    Finished r = testing::run_child(o);
    EXPECT_FALSE(r.timed_out) << "the program did not end by itself";
    EXPECT_EQ(r.signal, 0) << "the program died of a signal";
    EXPECT_TRUE(r.exited && r.exit_status == 0) << r.exit_status << "\n" << r.err;
    EXPECT_NE(r.out.find(asked_to_the_end), std::string::npos) << r.out;
    return r;
  }
  Finished run(const std::string& puzzle_file) const { return run(options(puzzle_file)); }

  // The puzzle page of these answers, written to a plain new file.
  static const std::string& puzzle_page() {
    static const std::string page = [] {
      TempDir folder;
      ChildOptions o;
      o.program = LEXIWEAVE_K;
      o.input = answers("p.txt");
      o.folder = folder.path;
      o.path_variable = "/usr/bin:/bin";
      testing::run_child(o);
      return testing::read_file(folder.path / "p.txt");
    }();
    return page;
  }

  TempDir work;
};

TEST_F(PageFiles, TheReferencePageIsLargerThanTheSizeLimitBelow) {
  EXPECT_TRUE(puzzle_page().ends_with("\f"));
  EXPECT_GT(puzzle_page().size(), 1024u);
}

TEST_F(PageFiles, AnOldFileIsReplacedWholeAndNothingIsLeftBeside) {
  testing::write_file(work.path / "puzzle.txt", old_page);
  const Finished r = run("puzzle.txt");
  EXPECT_NE(r.out.find(after_name("puzzle.txt", "")), std::string::npos);
  EXPECT_EQ(testing::read_file(work.path / "puzzle.txt"), puzzle_page());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(new_files_left(work.path), std::vector<std::string>{});
}

// ulimit -f 1: the write fails with EFBIG instead of SIGXFSZ killing the run.
TEST_F(PageFiles, AFileSizeLimitKeepsTheOldFileAndIsSaid) {
  testing::write_file(work.path / "puzzle.txt", old_page);
  ChildOptions o = options("puzzle.txt");
  o.file_size_limit = 1024;
  const Finished r = run(o);
  EXPECT_NE(r.out.find(after_name("puzzle.txt", "Can't write puzzle.txt!!\r\n")),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "lexiweave-k: puzzle.txt: File too large\n");
  EXPECT_EQ(testing::read_file(work.path / "puzzle.txt"), old_page);
  EXPECT_EQ(new_files_left(work.path), std::vector<std::string>{});
}

// A small tmpfs, filled up, in a mount namespace of the run's own: the mount
// goes away with it, so the script reports what the disk held at the end.
TEST_F(PageFiles, AFullDiskKeepsTheOldFileAndIsSaid) {
  fs::create_directory(work.path / "disk");
  const std::string script =
      "d=\"$PWD/disk\"\n"
      "mount -t tmpfs -o size=64k tmpfs \"$d\" 2>/dev/null || exit 77\n"
      "printf 'the old page, which must survive\\r\\n' > \"$d/puzzle.txt\"\n"
      "cat /dev/zero > \"$d/filler\" 2>/dev/null\n"
      "\"$1\"; status=$?\n"
      "cp \"$d/puzzle.txt\" \"$PWD/puzzle.after\"\n"
      "ls -A \"$d\" > \"$PWD/listing\"\n"
      "exit $status\n";
  ChildOptions o = options("disk/puzzle.txt");
  o.inside = {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script,
              "sh"};
  const Finished r = testing::run_child(o);
  if (r.exited && r.out.empty() && r.exit_status != 0) {
    GTEST_SKIP() << "a private tmpfs cannot be mounted here (exit status " << r.exit_status
                 << "): " << r.err;
  }
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find(after_name("disk/puzzle.txt", "Can't write disk/puzzle.txt!!\r\n")),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(asked_to_the_end), std::string::npos);
  EXPECT_EQ(r.err, "lexiweave-k: disk/puzzle.txt: No space left on device\n");
  EXPECT_EQ(testing::read_file(work.path / "puzzle.after"), old_page);
  EXPECT_EQ(testing::read_file(work.path / "listing"), "filler\npuzzle.txt\n");
}

TEST_F(PageFiles, ALinkKeepsPointingWhereItDid) {
  fs::create_directory(work.path / "pages");
  testing::write_file(work.path / "pages" / "real.txt", old_page);
  fs::create_symlink("pages/real.txt", work.path / "link.txt");
  const Finished r = run("link.txt");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(fs::read_symlink(work.path / "link.txt"), "pages/real.txt");
  EXPECT_EQ(testing::read_file(work.path / "pages" / "real.txt"), puzzle_page());
  EXPECT_EQ(new_files_left(work.path), std::vector<std::string>{});
  EXPECT_EQ(new_files_left(work.path / "pages"), std::vector<std::string>{});
}

TEST_F(PageFiles, AFileWithTwoNamesIsWrittenInPlace) {
  testing::write_file(work.path / "one.txt", old_page);
  fs::create_hard_link(work.path / "one.txt", work.path / "two.txt");
  const ino_t before = inode(work.path / "one.txt");
  const Finished r = run("one.txt");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(testing::read_file(work.path / "one.txt"), puzzle_page());
  EXPECT_EQ(testing::read_file(work.path / "two.txt"), puzzle_page());
  EXPECT_EQ(inode(work.path / "one.txt"), before);
}

TEST_F(PageFiles, AFullDeviceIsSaid) {
  const Finished r = run("/dev/full");
  EXPECT_NE(r.out.find(after_name("/dev/full", "Can't write /dev/full!!\r\n")), std::string::npos);
  EXPECT_EQ(r.err, "lexiweave-k: /dev/full: No space left on device\n");
}

// The program waits in open until the FIFO has a reader; the reader opens it
// only once the name is on the screen, so a screen still held in the
// program's buffer would hang the run.
TEST_F(PageFiles, AFifosReaderSeesTheQuestionFirst) {
  ASSERT_EQ(::mkfifo((work.path / "pipe").c_str(), 0600), 0);
  int reader = -1;
  ChildOptions o = options("pipe");
  o.limit = std::chrono::milliseconds(8000);
  const std::string shown = "Enter a file name to receive the puzzle.\r\npipe\r\n";
  o.on_output = [&](const std::string& screen) {
    if (reader < 0 && screen.find(shown) != std::string::npos)
      reader = ::open((work.path / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  };
  const Finished r = run(o);
  ASSERT_GE(reader, 0) << "the name never reached the screen: " << r.out;
  std::string got;
  char buffer[4096];
  for (ssize_t count; (count = ::read(reader, buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<std::size_t>(count));
  ::close(reader);
  EXPECT_EQ(got, puzzle_page());
  EXPECT_TRUE(fs::is_fifo(work.path / "pipe"));
}

// A page file written in place waits for its reader, but a signal still
// ends the run at once, with nothing said of the file: a FIFO that nobody
// opens, and one whose reader takes no bytes (a picture fills its pipe).
TEST_F(PageFiles, ASignalEndsAWaitForAFifo) {
  for (const bool reader_opens : {false, true}) {
    SCOPED_TRACE(reader_opens ? "a reader that never reads" : "no reader");
    const std::string name = reader_opens ? "stuck.png" : "unread.txt";
    ASSERT_EQ(::mkfifo((work.path / name).c_str(), 0600), 0);
    int reader = -1;
    ChildOptions o = options(name);
    o.limit = std::chrono::milliseconds(8000);
    const std::string shown = "Enter a file name to receive the puzzle.\r\n" + name + "\r\n";
    if (reader_opens) {
      o.on_output = [&](const std::string& screen) {
        if (reader < 0 && screen.find(shown) != std::string::npos)
          reader = ::open((work.path / name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      };
    }
    o.signal_when.number = SIGTERM;
    o.signal_when.shown = shown;
    o.signal_when.after = std::chrono::milliseconds(1000);
    const Finished r = testing::run_child(o);
    if (reader >= 0) ::close(reader);
    EXPECT_FALSE(r.timed_out) << "the signal did not end the run";
    EXPECT_EQ(r.status(), 128 + SIGTERM);
    EXPECT_LT(r.seconds_after_signal, 1.0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(shown), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Can't"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_fifo(work.path / name));
  }
}

// Why a page file failed is said on standard error, which may take no
// bytes; a signal still ends the run.
TEST_F(PageFiles, AStuckStandardErrorDoesNotHoldUpASignal) {
  ChildOptions o = options("/dev/full");
  o.stderr_mode = StderrMode::stuck_pipe;
  o.limit = std::chrono::milliseconds(8000);
  o.signal_when.number = SIGTERM;
  o.signal_when.shown = "Enter a file name to receive the puzzle.\r\n/dev/full\r\n";
  o.signal_when.after = std::chrono::milliseconds(1000);
  const Finished r = testing::run_child(o);
  EXPECT_FALSE(r.timed_out) << "the signal did not end the run";
  EXPECT_EQ(r.status(), 128 + SIGTERM);
  EXPECT_LT(r.seconds_after_signal, 1.0);
  EXPECT_EQ(r.out.find(asked_to_the_end), std::string::npos) << r.out;
}

// A line that lost bytes names another file: "././…/puzzle.txt.extra" cut
// at 511 bytes would be "puzzle.txt", and so would "puzzle.txt<NUL>.bak".
TEST_F(PageFiles, ANameThatLostBytesOpensNothing) {
  std::string long_name;
  while (long_name.size() < 501) long_name += "./";
  long_name += "puzzle.txt";  // ends at byte 511
  long_name += std::string(600 - long_name.size(), 'x');
  const std::string kept_long = long_name.substr(0, 511);
  const std::string with_nul = std::string("puzzle.txt") + '\0' + ".bak";
  for (const auto& [name, kept] : {std::pair{long_name, kept_long}, {with_nul, "puzzle.txt"}}) {
    SCOPED_TRACE(kept);
    testing::write_file(work.path / "puzzle.txt", old_page);
    const Finished r = run(name);
    EXPECT_NE(r.out.find(after_name(kept, "Can't open " + kept + "!!\r\n")), std::string::npos)
        << r.out;
    EXPECT_EQ(testing::read_file(work.path / "puzzle.txt"), old_page);
    EXPECT_EQ(new_files_left(work.path), std::vector<std::string>{});
  }
}

// Permissions, tried by a user whom they bind: never root.
class Permissions : public PageFiles {
 protected:
  void SetUp() override {
    user = testing::permission_user();
    if (!user.unavailable.empty()) GTEST_SKIP() << user.unavailable;
    std::cout << "[ NOTE     ] the program runs as " << user.who << "\n";
    program = testing::copy_for_any_user(LEXIWEAVE_K, bin.path);
    fs::permissions(work.path, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    home = work.path / "home";
    fs::create_directory(home);
    give(home);
  }

  // Gives path to the user the program runs as.
  void give(const fs::path& path) const {
    if (user.run_as) {
      ASSERT_EQ(::lchown(path.c_str(), user.run_as->uid, user.run_as->gid), 0);
    }
  }

  Finished run_as_user(const std::string& puzzle_file) const {
    ChildOptions o = options(puzzle_file);
    o.program = program;
    o.folder = home;
    o.run_as = user.run_as;
    return run(o);
  }

  testing::PermissionUser user;
  TempDir bin;
  std::string program;
  fs::path home;
};

TEST_F(Permissions, AFileTheUserMayNotWriteIsNotOpened) {
  testing::write_file(home / "locked.txt", old_page);
  give(home / "locked.txt");
  fs::permissions(home / "locked.txt", fs::perms::owner_read | fs::perms::group_read |
                                           fs::perms::others_read);
  const Finished r = run_as_user("locked.txt");
  EXPECT_NE(r.out.find(after_name("locked.txt", "Can't open locked.txt!!\r\n")), std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "lexiweave-k: locked.txt: Permission denied\n");
  EXPECT_EQ(testing::read_file(home / "locked.txt"), old_page);
  EXPECT_EQ(new_files_left(home), std::vector<std::string>{});
}

// The folder takes no new file, but its file may be written: in place.
TEST_F(Permissions, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
  const fs::path folder = home / "read-only";
  fs::create_directory(folder);
  testing::write_file(folder / "page.txt", old_page);
  give(folder);
  give(folder / "page.txt");
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  const ino_t before = inode(folder / "page.txt");
  const Finished r = run_as_user("read-only/page.txt");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(testing::read_file(folder / "page.txt"), puzzle_page());
  EXPECT_EQ(inode(folder / "page.txt"), before);
  EXPECT_EQ(new_files_left(folder), std::vector<std::string>{});

  // A new name there cannot be made at all.
  const Finished fresh = run_as_user("read-only/new.txt");
  EXPECT_NE(fresh.out.find(after_name("read-only/new.txt", "Can't open read-only/new.txt!!\r\n")),
            std::string::npos);
  EXPECT_EQ(fresh.err, "lexiweave-k: read-only/new.txt: Permission denied\n");
  EXPECT_FALSE(fs::exists(folder / "new.txt"));
}

// In a sticky folder such as /tmp a rename over another user's file would be
// refused; that file, writable by everyone, is written in place, as another
// owner's file is anywhere, and stays its owner's.
TEST_F(Permissions, AnotherOwnersWritableFileIsWrittenInPlace) {
  if (!user.run_as) GTEST_SKIP() << "another owner's file needs root to set it up";
  const fs::path shared = work.path / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  testing::write_file(shared / "page.txt", old_page);
  fs::permissions(shared / "page.txt", fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::group_read | fs::perms::group_write |
                                           fs::perms::others_read | fs::perms::others_write);
  const ino_t before = inode(shared / "page.txt");
  const Finished r = run_as_user((shared / "page.txt").string());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(testing::read_file(shared / "page.txt"), puzzle_page());
  EXPECT_EQ(inode(shared / "page.txt"), before);
  struct stat after {};
  ASSERT_EQ(::stat((shared / "page.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(new_files_left(shared), std::vector<std::string>{});
}

}  // namespace
}  // namespace lexiweave
