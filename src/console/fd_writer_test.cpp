#include "console/fd_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace lexiweave {
namespace {

// A descriptor that takes no byte and says no error would be tried for ever.
TEST(FdWriter, AWriteThatTakesNothingFails) {
  int calls = 0;
  FdWriter writer(1000);
  writer.write_through([&calls](int, const char*, std::size_t) -> ssize_t {
    ++calls;
    return calls < 1000 ? 0 : -1;
  });
  writer.write("page");
  EXPECT_FALSE(writer.flush());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(writer.failed());
}

// Bytes dropped because the run is ending did not arrive.
TEST(FdWriter, GivingUpForASignalFails) {
  volatile std::sig_atomic_t caught = 0;
  std::string arrived;
  FdWriter writer(1000);
  writer.give_up_when(&caught);
  writer.write_through([&](int, const char* bytes, std::size_t) -> ssize_t {
    arrived.append(bytes, 2);
    caught = SIGTERM;  // comes while the first bytes are written
    return 2;
  });
  writer.write("a page");
  EXPECT_FALSE(writer.flush());
  EXPECT_EQ(arrived, "a ");
  EXPECT_TRUE(writer.failed());
  EXPECT_EQ(writer.error(), 0);
}

TEST(FdWriter, EveryByteArrivesThroughShortWritesAndInterruptions) {
  std::string arrived;
  bool interrupt = true;
  FdWriter writer(1000);
  writer.write_through([&](int, const char* bytes, std::size_t) -> ssize_t {
    interrupt = !interrupt;
    if (!interrupt) {
      errno = EINTR;
      return -1;
    }
    arrived.push_back(*bytes);
    return 1;
  });
  writer.write("a whole page");
  EXPECT_TRUE(writer.flush());
  EXPECT_EQ(arrived, "a whole page");
}

}  // namespace
}  // namespace lexiweave
