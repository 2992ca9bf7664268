// Page files on the real file system (page_file.h) and the system print
// service: a printer job feeds the standard input of `lp -s`, found on PATH,
// with the text filter's options for the page.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "console/byte_stream.h"
#include "console/console.h"
#include "console/failure_report.h"
#include "console/page_file.h"
#include "console/signals.h"

namespace lexiweave {

// An lp that takes no byte, or does not exit once its input is closed, for
// this long is ended and its job counts as failed; a slow print server may
// need more (LEXIWEAVE_LP_TIMEOUT).
constexpr std::chrono::seconds lp_progress_limit{60};

// The limit that LEXIWEAVE_LP_TIMEOUT sets: whole seconds from 1 to 3600;
// any other value, or none (null), leaves lp_progress_limit.
std::chrono::seconds lp_progress_limit_from(const char* value);

// How printer jobs are watched.
struct PrinterWatch {
  // Where the ending signals are seen; none in tests run in this process.
  const SignalWatch* signals = nullptr;
  std::chrono::seconds progress_limit = lp_progress_limit;
};

class PosixDevices final : public Devices {
 public:
  // The screen is flushed before lp starts, so that what lp says on standard
  // error comes after what the program said before it, not ahead of it.
  // program: the name that starts each line said on errors, standard
  // error. calls: the system calls page files are written with, when not
  // the system's own. The printer's watch of signals is the page files'
  // too.
  PosixDevices(std::string_view program, ByteSink& errors, Terminal* screen = nullptr,
               FileCalls* calls = nullptr, PrinterWatch printer = {})
      : report_(program, errors), screen_(screen), calls_(calls), printer_(printer) {}
  std::unique_ptr<OutputStream> create_file(const std::string& name) override;
  std::unique_ptr<OutputStream> open_printer(const PageExtent& page) override;
  // The font is looked up at the first picture, and kept.
  DrawingSetup drawing_setup() override;
  void report_failure(std::string_view name, std::string_view reason) override;

 private:
  FailureReport report_;
  Terminal* screen_;
  FileCalls* calls_;
  FileCalls system_calls_;
  PrinterWatch printer_;
  std::optional<PageFont> font_;
};

}  // namespace lexiweave
