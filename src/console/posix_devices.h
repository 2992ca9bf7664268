// Page files on the real file system (page_file.h) and the system print
// service: a printer job feeds the standard input of `lp -s`, found on PATH.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/page_file.h"

namespace lexiweave {

class PosixDevices final : public Devices {
 public:
  // The screen is flushed before lp starts, so that what lp says on standard
  // error comes after what the program said before it, not ahead of it.
  // program: the name that starts each line said on standard error.
  // calls: the system calls page files are written with, when not the
  // system's own.
  explicit PosixDevices(std::string_view program, Terminal* screen = nullptr,
                        FileCalls* calls = nullptr)
      : program_(program), screen_(screen), calls_(calls) {}
  std::unique_ptr<OutputStream> create_file(const std::string& name) override;
  std::unique_ptr<OutputStream> open_printer() override;

 private:
  std::string program_;
  Terminal* screen_;
  FileCalls* calls_;
  FileCalls system_calls_;
};

}  // namespace lexiweave
