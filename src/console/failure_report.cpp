/*
 * Builds the failure line and sends it to the error sink, flushed at once.
 */
#include "console/failure_report.h"

#include "console/visible_text.h"

namespace lexiweave {

std::string failure_line(std::string_view program, std::string_view name, std::string_view reason) {
  std::string line(program);
  // Only the name passes through visible_text; program and reason go in unchanged.
  line.append(": ").append(visible_text(name)).append(": ").append(reason);
  return line;
}

void FailureReport::say(std::string_view name, std::string_view reason) const {
  errors_.write(failure_line(program_, name, reason) + "\n");
  errors_.flush();
}

}  // namespace lexiweave
