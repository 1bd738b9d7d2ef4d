#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/temp_folder.h"

namespace tavisto {
namespace {

InstanceLock::Result acquireInChild(const std::string& folder) {
  pid_t child = ::fork();
  if (child == 0) {
    InstanceLock lock;
    ::_exit(static_cast<int>(lock.acquire(folder)));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<InstanceLock::Result>(WEXITSTATUS(status));
}

TEST(InstanceLockTest, ASecondCopyFindsTheGuardHeldUntilTheFirstEnds) {
  TempFolder folder;
  {
    InstanceLock lock;
    ASSERT_EQ(lock.acquire(folder.path()), InstanceLock::Result::Acquired);
    EXPECT_EQ(acquireInChild(folder.path()), InstanceLock::Result::HeldElsewhere);
  }
  EXPECT_EQ(acquireInChild(folder.path()), InstanceLock::Result::Acquired);
}

TEST(InstanceLockTest, ALinkInPlaceOfTheLockFileIsRefused) {
  TempFolder folder;
  ASSERT_EQ(::symlink((folder / "elsewhere").c_str(), (folder / InstanceLock::kName).c_str()), 0);
  InstanceLock lock;
  EXPECT_EQ(lock.acquire(folder.path()), InstanceLock::Result::Unavailable);
  EXPECT_FALSE(folder.exists("elsewhere"));
}

TEST(InstanceLockTest, TheLockFileLivesInTheRuntimeFolderElseInTmpPerUser) {
  EXPECT_EQ(InstanceLock::lockPath("/run/user/1000", "/tmp", 1000), "/run/user/1000/EX_Mutex@Tavisto#g3w J9");
  EXPECT_EQ(InstanceLock::lockPath(nullptr, "/tmp", 1000), "/tmp/EX_Mutex@Tavisto#g3w J9-1000");
  EXPECT_EQ(InstanceLock::lockPath("", "/tmp", 7), "/tmp/EX_Mutex@Tavisto#g3w J9-7");
}

}  // namespace
}  // namespace tavisto
