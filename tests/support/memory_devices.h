// Page files and a printer held in memory, for tests and the fuzzer.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/paper_sizes.h"

namespace lexiweave {

// One operation of a run on a page file or the printer, and how far the
// screen had come when it was done: what the dialog says about it follows
// there.
struct DeviceEvent {
  enum class Kind { create, write, print };
  Kind kind;
  std::string name;  // the file's; empty for a printer job
  bool failed;
  std::size_t screen_at;  // screen bytes written before it
};

class MemoryDevices final : public Devices {
 public:
  std::unique_ptr<OutputStream> create_file(const std::string& name) override;
  std::unique_ptr<OutputStream> open_printer(const PageExtent& page) override;
  // A4 and no date, whatever the machine says; the font is the real one.
  DrawingSetup drawing_setup() override;
  // Kept in failure_lines.
  void report_failure(std::string_view name, std::string_view reason) override;

  // The program whose name starts each failure line.
  std::string program = "lexiweave-k";
  // What the run said on standard error, a line each, without line ends.
  std::vector<std::string> failure_lines;

  // What the run left: each file's bytes, each submitted printer job.
  std::map<std::string, std::string> files;
  std::vector<std::string> printer_jobs;

  // Faults to play: names that cannot be created, names whose writes fail,
  // and a printer whose jobs fail.
  std::set<std::string> unopenable;
  std::set<std::string> unwritable;
  bool printer_fails = false;
  // Faults by place: bit n fails the (n+1)th creation, the writes of the
  // (n+1)th file created, the (n+1)th printer job with bytes.
  unsigned failing_creations = 0;
  unsigned failing_writes = 0;
  unsigned failing_jobs = 0;

  // Every creation, file close and printer job, in order, each with what
  // where_now said when it was done (0 without it).
  std::vector<DeviceEvent> events;
  std::function<std::size_t()> where_now;

  // The size given with each printer job, in order.
  std::vector<PageExtent> printer_extents;
  PaperSize paper = testing::paper_size_named("a4");

 private:
  std::optional<PageFont> font_;
  void note(DeviceEvent::Kind kind, const std::string& name, bool failed);
  static bool place_fails(unsigned mask, int place) { return place < 32 && ((mask >> place) & 1u) != 0; }

  int creations_ = 0;
  int jobs_ = 0;
};

}  // namespace lexiweave
