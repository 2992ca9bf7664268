// Running a built program as another user, for tests whose point is a
// permission.
#pragma once

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "support/program_run.h"

namespace lexiweave::testing {

// Whom a test whose point is a permission runs the program as. Root may
// write everything, so under root it is nobody (65534:65534) through
// setpriv; any other user is tried as itself.
struct PermissionUser {
  std::optional<RunAs> run_as;  // none: the user running the tests
  std::string unavailable;      // why it cannot be done here; empty when it can
  std::string who;              // for the test's log
};

inline PermissionUser permission_user() {
  PermissionUser user;
  if (::geteuid() != 0) {
    user.who = "the user running the tests (uid " + std::to_string(::geteuid()) + ")";
    return user;
  }
  user.run_as = RunAs{65534, 65534};
  user.who = "uid 65534 through setpriv, as the tests run as root";
  TempDir folder;
  std::filesystem::permissions(folder.path, std::filesystem::perms::owner_all |
                                                std::filesystem::perms::group_read |
                                                std::filesystem::perms::group_exec |
                                                std::filesystem::perms::others_read |
                                                std::filesystem::perms::others_exec);
  ChildOptions options;
  options.program = "/bin/true";
  options.folder = folder.path;
  options.path_variable = "/usr/bin:/bin";
  options.run_as = user.run_as;
  options.stderr_mode = StderrMode::captured;
  options.limit = std::chrono::milliseconds(5000);
  try {
    const Finished run = run_child(options);
    if (!run.exited || run.exit_status != 0)
      user.unavailable = "setpriv cannot run a command as uid 65534 here: " + run.err;
  } catch (const std::exception& e) {
    user.unavailable = std::string("setpriv cannot be started: ") + e.what();
  }
  return user;
}

// A copy of program in folder, which any user may then read and search, so
// that another user can run it.
inline std::string copy_for_any_user(const std::string& program,
                                     const std::filesystem::path& folder) {
  using std::filesystem::perms;
  const perms readable = perms::owner_all | perms::group_read | perms::group_exec |
                         perms::others_read | perms::others_exec;
  std::filesystem::permissions(folder, readable);
  const std::filesystem::path copy = folder / std::filesystem::path(program).filename();
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(copy, readable);
  return copy.string();
}

}  // namespace lexiweave::testing
