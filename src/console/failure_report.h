// Failures of the outside world (a printer command, a page file, the
// screen) are said on standard error as well as in the dialog, in the one
// form of Unix tools: "PROGRAM: NAME: REASON".
#pragma once

#include <string>
#include <string_view>

#include "console/byte_stream.h"

namespace lexiweave {

// The line, without its line end. The name may have been typed (a page
// file's), and standard error is usually the screen: it is visible text.
std::string failure_line(std::string_view program, std::string_view name, std::string_view reason);

// Says failures on errors, standard error in the programs: each line goes
// out at once, through the sink's one writer, so that a standard error that
// takes no bytes cannot hold up the end of a run that a signal ends.
class FailureReport {
 public:
  FailureReport(std::string_view program, ByteSink& errors) : program_(program), errors_(errors) {}

  void say(std::string_view name, std::string_view reason) const;
  std::string_view program() const { return program_; }

 private:
  std::string program_;
  ByteSink& errors_;
};

}  // namespace lexiweave
