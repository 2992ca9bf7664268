#include "support/fingerprint.h"

#include <string>
#include <string_view>

namespace lexiweave::testing {

std::uint64_t fingerprint(const RunResult& result) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  auto mix_byte = [&](unsigned char byte) {
    hash ^= byte;
    hash *= 0x100000001B3ULL;
  };
  // Each text is preceded by its length, so that no two sequences of texts
  // run together into the same bytes.
  auto mix = [&](std::string_view bytes) {
    for (std::size_t size = bytes.size(), i = 0; i < 8; ++i, size >>= 8)
      mix_byte(static_cast<unsigned char>(size & 0xFF));
    for (unsigned char byte : bytes) mix_byte(byte);
  };
  mix(std::to_string(result.status));
  mix(result.screen);
  for (const auto& [name, bytes] : result.files) {
    mix(name);
    mix(bytes);
  }
  for (const std::string& job : result.printer_jobs) mix(job);
  return hash;
}

}  // namespace lexiweave::testing
