/*
 * Reads SOURCE_DATE_EPOCH from the environment; text that is not all digits, or too large, counts
 * as unset.
 */
#include "console/drawing_setup.h"

#include <cerrno>
#include <cstdlib>

namespace lexiweave {

std::optional<std::int64_t> source_date_epoch() {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  // strtoll alone would accept leading blanks and a sign.
  if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long seconds = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return seconds;
}

}  // namespace lexiweave
