/*
 * Checks who gets the instance guards, with a forked child playing the second copy and handing its
 * result back as its exit status. The first two tests run both guards through one table, since
 * acquire and lockProgramFolder both end in lockFile. The last two call acquire without a folder
 * and steer it through XDG_RUNTIME_DIR and TMPDIR to the fallback folder.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/testing/environment_variable.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

using Take = std::function<InstanceLock::Result(InstanceLock&)>;

// Takes a guard in a child process, which ends at once and so drops it again.
InstanceLock::Result takeInChild(const Take& take) {
  // flock belongs to the open file, not to the process. The child opens the lock file anew and so
  // competes with the parent, while the end of its inherited descriptor leaves the parent's lock
  // in place.
  pid_t child = ::fork();
  if (child == 0) {
    // _exit runs no destructors, so it is the kernel that drops this lock, as when a copy is
    // killed.
    InstanceLock lock;
    ::_exit(static_cast<int>(take(lock)));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<InstanceLock::Result>(WEXITSTATUS(status));
}

// One way to take a guard and the file it locks inside the folder, so that a test can look for
// that file or put something else in its place.
struct Guard {
  const char* name;
  std::function<InstanceLock::Result(InstanceLock&, const std::string& folder)> take;
  const char* fileName;
};

const Guard kGuards[] = {
    {"single instance", [](InstanceLock& lock, const std::string& folder) { return lock.acquire(folder); },
     InstanceLock::kName},
    {"program folder", [](InstanceLock& lock, const std::string& folder) { return lock.lockProgramFolder(folder); },
     InstanceLock::kProgramFolderLockName},
};

// The first copy lets the guard go when it ends, or when it gives it up while it runs (once
// more changes nothing).
TEST(InstanceLockTest, ASecondCopyFindsTheGuardHeldUntilTheFirstEnds) {
  for (const bool givesUp : {false, true}) {
    for (const Guard& guard : kGuards) {
      SCOPED_TRACE(std::string(guard.name) + (givesUp ? ", given up" : ", ended"));
      TempFolder folder;
      const Take take = [&](InstanceLock& lock) { return guard.take(lock, folder.path()); };
      {
        InstanceLock lock;
        ASSERT_EQ(take(lock), InstanceLock::Result::Acquired);
        EXPECT_TRUE(folder.exists(guard.fileName));
        EXPECT_EQ(takeInChild(take), InstanceLock::Result::HeldElsewhere);
        if (givesUp) {
          lock.release();
          // The child has ended by the time waitpid returns, so its own hold on the guard is gone
          // again.
          EXPECT_EQ(takeInChild(take), InstanceLock::Result::Acquired);
          // The handle is -1 by now and nothing is closed; closing the old number again could hit
          // a descriptor opened since.
          lock.release();
        }
      }
      // Where the guard was not given up, this is what shows that the destructor releases it.
      EXPECT_EQ(takeInChild(take), InstanceLock::Result::Acquired);
    }
  }
}

TEST(InstanceLockTest, ALockFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
  struct Plant {
    const char* name;
    std::function<void(TempFolder&, const std::string& path)> make;
    int error;
  };
  // The link and the folder already fail in openat, the link because of O_NOFOLLOW. The FIFO does
  // open, and is turned down by its mode after fstat.
  const Plant plants[] = {
      {"link", [](TempFolder& folder, const std::string& path) { ::symlink((folder / "elsewhere").c_str(), path.c_str()); }, ELOOP},
      {"FIFO", [](TempFolder&, const std::string& path) { ::mkfifo(path.c_str(), 0600); }, EINVAL},
      {"folder", [](TempFolder&, const std::string& path) { ::mkdir(path.c_str(), 0700); }, EISDIR},
  };
  for (const Guard& guard : kGuards) {
    for (const Plant& plant : plants) {
      SCOPED_TRACE(std::string(guard.name) + ", " + plant.name);
      TempFolder folder;
      plant.make(folder, folder / guard.fileName);
      InstanceLock lock;
      EXPECT_EQ(guard.take(lock, folder.path()), InstanceLock::Result::Unavailable);
      EXPECT_EQ(lock.error(), plant.error);
      // O_CREAT would have made the link's missing target, had the link been followed.
      EXPECT_FALSE(folder.exists("elsewhere"));
    }
  }
}

TEST(InstanceLockTest, WithoutAUsableRuntimeFolderTheGuardLivesInAClosedFolderOfTheUser) {
  TempFolder folder;
  // An absolute path is tried first, so acquire comes to the fallback only after openat has failed
  // here.
  EnvironmentVariable runtime("XDG_RUNTIME_DIR", (folder / "missing").c_str());
  EnvironmentVariable temp("TMPDIR", folder.path().c_str());
  const Take take = [](InstanceLock& lock) { return lock.acquire(); };
  InstanceLock lock;
  ASSERT_EQ(take(lock), InstanceLock::Result::Acquired);
  // For uid 1000 and a TMPDIR of /tmp/x this is /tmp/x/tavisto-1000.
  const std::string fallback = InstanceLock::fallbackFolder(folder.path(), ::getuid());
  EXPECT_EQ(lock.folder(), fallback) << "where the running copy listens";
  struct stat info;
  ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(::access((fallback + "/" + InstanceLock::kName).c_str(), F_OK), 0);
  // The child inherits both variables and finds the fallback folder already made, which
  // openFallbackFolder accepts.
  EXPECT_EQ(takeInChild(take), InstanceLock::Result::HeldElsewhere);
}

TEST(InstanceLockTest, APlantedFallbackFolderIsNeverUsed) {
  struct Plant {
    const char* name;
    std::function<void(TempFolder&, const std::string& path)> make;
  };
  const Plant plants[] = {
      {"link to a folder", [](TempFolder& folder, const std::string& path) {
         // The target is itself a closed folder of the user, so only the link can be the reason
         // for the refusal.
         folder.makeFolder("elsewhere");
         ::chmod((folder / "elsewhere").c_str(), 0700);
         ::symlink((folder / "elsewhere").c_str(), path.c_str());
       }},
      {"folder open to others", [](TempFolder&, const std::string& path) {
         ::mkdir(path.c_str(), 0700);
         ::chmod(path.c_str(), 0755);
       }},
      {"file", [](TempFolder&, const std::string& path) { ::close(::creat(path.c_str(), 0600)); }},
  };
  for (const Plant& plant : plants) {
    SCOPED_TRACE(plant.name);
    TempFolder folder;
    // A path that is not absolute is passed over without being tried.
    EnvironmentVariable runtime("XDG_RUNTIME_DIR", "relative");
    EnvironmentVariable temp("TMPDIR", folder.path().c_str());
    const std::string fallback = InstanceLock::fallbackFolder(folder.path(), ::getuid());
    // With something in place mkdir fails with EEXIST, which is let pass, so the refusal must come
    // from openOwnClosedFolder.
    plant.make(folder, fallback);
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(), InstanceLock::Result::Unavailable);
    EXPECT_NE(lock.error(), 0);
    // acquire clears the folder at its start and sets it only once the outcome is not Unavailable.
    EXPECT_EQ(lock.folder(), "");
    EXPECT_FALSE(folder.exists(std::string("elsewhere/") + InstanceLock::kName));
    EXPECT_NE(::access((fallback + "/" + InstanceLock::kName).c_str(), F_OK), 0);
  }
}

}  // namespace
}  // namespace tavisto
