// Answers files: one answer a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexiweave::testing {

// Each answer followed by line_end.
inline std::string answer_lines(const std::vector<std::string>& answers, std::string_view line_end = "\n") {
  std::string script;
  for (const std::string& answer : answers) script.append(answer).append(line_end);
  return script;
}

}  // namespace lexiweave::testing
