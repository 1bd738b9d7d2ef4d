/*
 * Runs a copy of sleep under an awkward name and reads its start time while it runs and after it
 * is reaped.
 */
#include "platform/process_identity.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

// The program's name may hold ')' and blanks, which the start time is read past.
TEST(ProcessStartTime, NamesOneRunningProcessWhateverItsName) {
  TempFolder folder;
  // The stat line then holds (a) b (c), where counting fields from the first ')' would land on the
  // wrong one.
  const std::string program = folder / "a) b (c";
  std::filesystem::copy_file("/bin/sleep", program);
  ChildProcess child;
  ASSERT_EQ(child.start({program, "30"}), 0);

  const std::uint64_t start = processStartTime(child.pid());
  EXPECT_NE(start, 0u);
  EXPECT_EQ(processStartTime(child.pid()), start) << "read again";
  EXPECT_GE(start, processStartTime(getpid())) << "the child started after the test";

  kill(child.pid(), SIGTERM);
  ASSERT_TRUE(child.waitFor(5000));
  // A zombie still has its stat file, so 0 is expected only once waitFor has reaped the child.
  EXPECT_EQ(processStartTime(child.pid()), 0u) << "ended and reaped";
  EXPECT_EQ(processStartTime(0), 0u);
  EXPECT_EQ(processStartTime(-1), 0u);
}

}  // namespace
}  // namespace tavisto
