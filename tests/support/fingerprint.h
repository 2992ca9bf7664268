// One number for a whole run, to record and compare runs by.
#pragma once

#include <cstdint>

#include "support/in_process_run.h"

namespace lexiweave::testing {

// 64-bit FNV-1a over the status, the screen, every file and printer job.
std::uint64_t fingerprint(const RunResult& result);

}  // namespace lexiweave::testing
