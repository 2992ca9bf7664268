// The one in-process run of the whole dialog: answers in as bytes or from a
// byte source, page files and the printer in memory, one record out. The
// scripted, bounded and golden runs, the responder, the fuzz target and the
// benchmarks all run through it.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/byte_stream.h"
#include "run/edition.h"
#include "run/run_state.h"
#include "support/memory_devices.h"

namespace lexiweave::testing {

// Thrown out of a run whose dialog keeps asking after its input has ended
// (more reads than the read budget allows).
struct AskedForever {};

// More reads after the end than any sound run makes: 100 words, each of
// which may meet the can't-fit question, and a handful of questions with a
// default.
inline constexpr int reads_after_end_budget = 1000;

// What the in-memory devices are to fail at.
struct DeviceFaults {
  std::set<std::string> unopenable;  // file names that cannot be created
  std::set<std::string> unwritable;  // file names whose writes fail
  bool printer_fails = false;        // every printer job fails
  // By their place in the run, whatever the names: bit n fails the (n+1)th
  // file creation, the writes of the (n+1)th file created (seen when it is
  // closed), the (n+1)th printer job that has bytes.
  unsigned failing_creations = 0;
  unsigned failing_writes = 0;
  unsigned failing_jobs = 0;
};

struct RunOptions {
  const Edition* edition = &edition_k();
  // Reads after the end of the input before the run counts as asking for
  // ever and throws AskedForever; negative: no limit.
  int read_budget = -1;
  // 0: the start key is waiting at the first look (seed 1234, as with
  // redirected input); otherwise it comes after this many polls.
  std::int64_t polls = 0;
  DeviceFaults faults;
  // Only the end of the screen is kept, at least this many bytes: a run may
  // print megabytes of construction trace.
  std::size_t screen_kept = std::numeric_limits<std::size_t>::max();
  // Not 0: the screen takes no byte, failing with this errno (EPIPE: a
  // closed pipe; ENOSPC: a full disk).
  int screen_error = 0;
  // The input is handed out one byte per read, so that every line end and
  // CR LF pair falls on a buffer boundary somewhere.
  bool one_byte_per_read = false;
};

struct RunResult {
  int status = -1;
  bool input_ended = false;  // the dialog met the end of its input
  int reads_after_end = 0;   // reads the dialog made after that
  std::string screen;        // raw bytes, CR LF line ends (see screen_kept)
  std::map<std::string, std::string> files;  // each page file's bytes
  std::vector<std::string> printer_jobs;     // each submitted job's bytes
  std::string input_read;                    // every byte the dialog took in
  std::vector<DeviceEvent> device_events;    // in the order they happened
  std::vector<std::string> failure_lines;    // said on standard error
  std::size_t screen_dropped = 0;            // bytes of the screen not kept
  std::unique_ptr<RunState> state = std::make_unique<RunState>();
  const Edition* edition = nullptr;

  // The screen as the user reads it: CR LF shown as "\n".
  std::string text() const;
};

// Runs the dialog over input into result. result.screen grows while the run
// goes, so a source may answer what it sees there (the responder does).
void run_in_process(RunResult& result, ByteSource& input, const RunOptions& options = {});
RunResult run_in_process(std::string input, const RunOptions& options = {});

// The redirected run of a script of answers in edition; the short form most
// tests use.
RunResult run_script(std::string script, const Edition& edition = edition_k(),
                     const DeviceFaults& faults = {});

// A run over a script that must end by itself: a dialog that keeps asking
// after the end of its input throws AskedForever instead of hanging.
RunResult run_bounded(std::string script, const Edition& edition, bool one_byte_per_read = false);

// The screen as the user reads it: CR LF shown as "\n".
std::string plain(std::string_view bytes);

}  // namespace lexiweave::testing
