// Page files and a printer held in memory, for tests and the fuzzer.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"

namespace lexiweave {

class MemoryDevices final : public Devices {
 public:
  std::unique_ptr<OutputStream> create_file(const std::string& name) override;
  std::unique_ptr<OutputStream> open_printer() override;

  // What the run left: each file's bytes, each submitted printer job.
  std::map<std::string, std::string> files;
  std::vector<std::string> printer_jobs;

  // Faults to play: names that cannot be created, names whose writes fail,
  // and a printer whose jobs fail.
  std::set<std::string> unopenable;
  std::set<std::string> unwritable;
  bool printer_fails = false;
};

}  // namespace lexiweave
