/*
 * Runs the dialog inside the test process by wrapping its input, screen and devices. Bytes go from
 * the caller's source through WatchedSource and a LineTerminal to ScriptTerminal, which the dialog
 * is given; what it writes goes back through the same terminal to ScreenSink. The wrappers fill
 * one shared RunResult while the run goes, but status, files and printer jobs arrive only after
 * run_program returns. The shorter entry points just build their options and input and end in the
 * same function.
 */
#include "support/in_process_run.h"

#include <algorithm>
#include <functional>

#include "console/console.h"
#include "console/line_terminal.h"
#include "run/random_source.h"
#include "run/run_flow.h"
#include "support/memory_devices.h"
#include "support/string_streams.h"

namespace lexiweave::testing {

namespace {

// Hands the input on, a byte at a time when asked to, keeps what it handed
// out, and counts the reads that found nothing left.
class WatchedSource final : public ByteSource {
 public:
  WatchedSource(ByteSource& inner, const RunOptions& options, RunResult& result)
      : inner_(inner), options_(options), result_(result) {}

  std::size_t read_some(char* buffer, std::size_t size) override {
    const std::size_t count = inner_.read_some(buffer, options_.one_byte_per_read ? std::min<std::size_t>(size, 1) : size);
    if (count == 0) {
      // With a budget of 2 the third empty read throws; a negative budget stops the && before
      // anything is counted.
      if (options_.read_budget >= 0 && ++empty_reads_ > options_.read_budget) throw AskedForever{};
      return 0;
    }
    result_.input_read.append(buffer, count);
    return count;
  }

 private:
  ByteSource& inner_;
  const RunOptions& options_;
  RunResult& result_;
  int empty_reads_ = 0;
};

// The screen into the result, only its end when asked to.
class ScreenSink final : public ByteSink {
 public:
  ScreenSink(RunResult& result, std::size_t kept, int error) : result_(result), kept_(kept), error_(error) {}
  void write(std::string_view bytes) override {
    if (error_ != 0) return;
    std::string& screen = result_.screen;
    screen += bytes;
    // Trimming waits until the screen is over twice what is kept, so the erase is not paid on each
    // write. With 100 kept, 201 bytes stay whole; at 202 the first 102 go.
    if (kept_ < screen.size() / 2) {
      result_.screen_dropped += screen.size() - kept_;
      screen.erase(0, screen.size() - kept_);
    }
  }
  int error() const override { return error_; }
  // Trimming moves bytes from one term to the other, so this total never falls back.
  std::size_t written() const { return result_.screen_dropped + result_.screen.size(); }

 private:
  RunResult& result_;
  std::size_t kept_;
  int error_;
};

// Redirected input under the dialog, with the start key held back for some
// polls and the reads after the end counted. A terminal that has met the
// end of its input need not ask its byte source again (the redirected-input
// terminal does not), so the source alone cannot see a dialog that keeps
// asking; this layer can.
class ScriptTerminal final : public Terminal {
 public:
  ScriptTerminal(LineTerminal& lines, const RunOptions& options, RunResult& result)
      : lines_(lines), options_(options), result_(result) {}

  LineRead read_line(std::string& line) override {
    count_read();
    return lines_.read_line(line);
  }
  int read_key() override {
    count_read();
    return lines_.read_key();
  }
  int poll_key() override {
    count_read();
    // With polls set, no key shows until wait_for_key has been called, which then reports that
    // number itself without asking lines_.
    if (options_.polls > 0 && !waited_) return no_key;
    return lines_.poll_key();
  }
  std::int64_t wait_for_key() override {
    waited_ = true;
    return options_.polls > 0 ? options_.polls : lines_.wait_for_key();
  }
  bool input_ended() const override { return lines_.input_ended(); }
  void write(std::string_view bytes) override { lines_.write(bytes); }
  void flush() override { lines_.flush(); }
  int screen_error() const override { return lines_.screen_error(); }

 private:
  void count_read() {
    // Looked at before the read is passed on, so the read that first meets the end is not counted,
    // only those after it.
    if (!lines_.input_ended()) return;
    ++result_.reads_after_end;
    if (options_.read_budget >= 0 && result_.reads_after_end > options_.read_budget) throw AskedForever{};
  }

  LineTerminal& lines_;
  const RunOptions& options_;
  RunResult& result_;
  bool waited_ = false;
};

}  // namespace

std::string plain(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only a CR right before an LF is dropped: "a\r\r\n" becomes "a\r\n", and a lone or final CR
    // stays.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out += bytes[i];
  }
  return out;
}

std::string RunResult::text() const { return plain(screen); }

void run_in_process(RunResult& result, ByteSource& input, const RunOptions& options) {
  result.edition = options.edition;
  MemoryDevices devices;
  devices.program = options.edition->program_name;
  devices.unopenable = options.faults.unopenable;
  devices.unwritable = options.faults.unwritable;
  devices.printer_fails = options.faults.printer_fails;
  devices.failing_creations = options.faults.failing_creations;
  devices.failing_writes = options.faults.failing_writes;
  devices.failing_jobs = options.faults.failing_jobs;
  WatchedSource source(input, options, result);
  ScreenSink screen(result, options.screen_kept, options.screen_error);
  // Counts dropped bytes too, so event positions are offsets into the whole output, not into the
  // kept end.
  devices.where_now = [&screen] { return screen.written(); };
  LineTerminal lines(source, screen);
  ScriptTerminal terminal(lines, options, result);
  Console console{terminal, devices, {}, Terminal::no_key};
  RandomSource random;
  // An AskedForever that leaves this call skips the lines below: status and files keep their
  // earlier values, while screen, input_read and reads_after_end already hold the run so far.
  result.status = run_program(*result.state, *options.edition, console, random);
  result.input_ended = terminal.input_ended();
  result.files = std::move(devices.files);
  result.printer_jobs = std::move(devices.printer_jobs);
  result.device_events = std::move(devices.events);
  result.failure_lines = std::move(devices.failure_lines);
}

// The result is local, so a throw loses it; callers who need the partial record pass their own to
// the other overload.
RunResult run_in_process(std::string input, const RunOptions& options) {
  RunResult result;
  StringSource source(std::move(input));
  run_in_process(result, source, options);
  return result;
}

RunResult run_script(std::string script, const Edition& edition, const DeviceFaults& faults) {
  RunOptions options;
  options.edition = &edition;
  options.faults = faults;
  return run_in_process(std::move(script), options);
}

RunResult run_bounded(std::string script, const Edition& edition, bool one_byte_per_read) {
  RunOptions options;
  options.edition = &edition;
  options.read_budget = reads_after_end_budget;
  options.one_byte_per_read = one_byte_per_read;
  return run_in_process(std::move(script), options);
}

}  // namespace lexiweave::testing
