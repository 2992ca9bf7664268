// Failures of the outside world (a printer command, a page file, the
// screen) are said on standard error as well as in the dialog, in the one
// form of Unix tools: "PROGRAM: NAME: REASON".
#pragma once

#include <string_view>

namespace lexiweave {

// Writes the line to standard error at once; a failing write is dropped.
// The name may have been typed (a page file's), and standard error is
// usually the screen: it is written as visible text.
void report_failure(std::string_view program, std::string_view name, std::string_view reason);

}  // namespace lexiweave
