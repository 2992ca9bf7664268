// A built program run on a pseudo-terminal of its own as its controlling
// terminal, as a person at a terminal runs it; on request under a
// job-control parent in the same session, as an interactive shell runs it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/program_run.h"

namespace lexiweave::testing {

// Same bytes in every field that a program could have changed.
bool same_settings(const termios& a, const termios& b);

class PtyChild {
 public:
  struct Options {
    std::string program;
    std::filesystem::path directory;
    // Typed (printable keys) before the program starts: waiting at its
    // first look for a key.
    std::string typed_before;
    // Started as under nohup.
    bool ignore_hangup = false;
    // Standard output to this file instead of the terminal (the screen then
    // survives a hang-up).
    std::filesystem::path screen_file;
    // More of the environment, as "NAME=VALUE", each replacing its name
    // (a PATH with a stand-in `lp`).
    std::vector<std::string> environment;
    // The program in a process group of its own, in the terminal's
    // foreground, under a parent that does job control as a shell does:
    // it takes the terminal back when the program stops and gives it
    // again (or not) when told to continue it.
    bool job_control = false;
    // Keys of the terminal set as stty sets them, before the program
    // starts: (VINTR, 24) is `stty intr ^X`, (VSUSP, 0) `stty susp undef`.
    std::vector<std::pair<int, cc_t>> control_keys;
  };

  explicit PtyChild(const Options& options);
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // The terminal's settings before the program started, and now.
  const termios& found() const { return found_; }
  termios settings() const;
  // Sets the terminal's settings, as a shell or `stty` does while the
  // program is stopped.
  void set_settings(const termios& settings);

  // Waits until `text` appears on the screen after what was expected last,
  // and moves past it.
  bool expect(std::string_view text);
  // Waits for the next screen bytes and checks that they are `text`.
  bool next_is(std::string_view text);
  // Reads the screen for this long, expecting nothing in particular: a
  // question that waits shows nothing more in the meantime.
  void read_for(std::chrono::milliseconds span);
  // Waits until the program has put the terminal in its own mode (it keeps
  // it for the whole run), so that keys typed now reach its line editor
  // unprocessed.
  bool wait_raw();
  // The same, looked at twice a moment apart.
  bool wait_raw_steadily();
  void type(std::string_view keys);
  // Types a key at a time, each printable one after its echo; what was
  // expected last stays where it was.
  void type_slowly(std::string_view keys);
  // To the program.
  void send_signal(int number);
  // With job_control: waits until the program has stopped; the signal that
  // stopped it, or 0 when it did not stop in time.
  int wait_stopped();
  // With job_control: continues the stopped program in the terminal's
  // foreground (as `fg` does) or left in the background (as `bg` does).
  void continue_in_foreground();
  void continue_in_background();
  // Closes the terminal's master side, as a closed terminal window does.
  void hang_up();
  // Waits for the program to end and reads the rest of its screen.
  Finished finish();

  const std::string& screen() const { return screen_; }
  // The screen from the last expected text on.
  std::string rest() const { return screen_.substr(seen_); }

 private:
  bool read_more(std::chrono::steady_clock::time_point deadline);
  // Reads what is left of the screen of an ended program.
  void drain();

  // One message of the job-control parent: 'P' and the program's pid, 'S'
  // and the stopping signal, 'E' and the wait status at its end.
  struct Report {
    char kind = 0;
    int value = 0;
    double cpu_seconds = 0;
  };
  bool next_report(Report& report, std::chrono::steady_clock::time_point deadline);
  void tell_parent(char command);

  int master_ = -1;
  pid_t child_ = -1;    // the program, or with job_control its parent
  pid_t program_ = -1;  // the program
  int reports_ = -1;    // from the job-control parent
  int commands_ = -1;   // to it
  termios found_{};
  int screen_file_ = -1;
  bool screen_closed_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace lexiweave::testing
