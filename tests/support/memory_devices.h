// Page files and a printer held in memory, for tests and the fuzzer.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"

namespace lexiweave {

class MemoryDevices final : public Devices {
 public:
  std::unique_ptr<OutputStream> create_file(const std::string& name) override;
  std::unique_ptr<OutputStream> open_printer(const PageExtent& page) override;
  // A4 and no date, whatever the machine says; the font is the real one.
  DrawingSetup drawing_setup() override;

  // What the run left: each file's bytes, each submitted printer job.
  std::map<std::string, std::string> files;
  std::vector<std::string> printer_jobs;

  // Faults to play: names that cannot be created, names whose writes fail,
  // and a printer whose jobs fail.
  std::set<std::string> unopenable;
  std::set<std::string> unwritable;
  bool printer_fails = false;

  // The size given with each printer job, in order.
  std::vector<PageExtent> printer_extents;
  PaperSize paper = paper_size_named("a4");

 private:
  std::optional<PageFont> font_;
};

}  // namespace lexiweave
