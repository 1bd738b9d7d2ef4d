/*
 * Drives ChildProcess with real shells, scripts and sleep, from the start through waiting and
 * reaping to the error numbers of failed starts. The waiting tests run once for each way of
 * waiting, chosen by a static switch that the fixture sets and puts back. Some tests change the
 * environment, working folder or signal state of the whole test process; they restore it before a
 * fatal assertion on the result, which would return early and leave the change to later tests.
 */
#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/testing/process_state.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

using Clock = std::chrono::steady_clock;

void writeScript(const TempFolder& folder, const std::string& name, const std::string& body) {
  folder.write(name, "#!/bin/sh\n" + body);
  chmod((folder / name).c_str(), 0755);
}

// Every wait runs with the pidfd and with the waitpid fallback.
class ChildProcessWait : public testing::TestWithParam<bool> {
 protected:
  // start() reads the switch when it decides whether to open a pidfd, so it must be set before the
  // child starts.
  void SetUp() override { ChildProcess::setPidfdAllowed(GetParam()); }
  void TearDown() override { ChildProcess::setPidfdAllowed(true); }
};

// The generator gives readable names, such as Pidfd/ChildProcessWait.SeesTheEndAndReaps/waitpid.
INSTANTIATE_TEST_SUITE_P(Pidfd, ChildProcessWait, testing::Bool(),
                         [](const auto& instance) { return instance.param ? "pidfd" : "waitpid"; });

TEST_P(ChildProcessWait, SeesTheEndAndReaps) {
  ChildProcess child;
  ASSERT_EQ(child.start({"/bin/sh", "-c", "exit 3"}), 0);
  int pid = child.pid();
  EXPECT_GT(pid, 0);
  EXPECT_TRUE(child.waitFor(5000));
  EXPECT_TRUE(child.hasEnded());
  EXPECT_EQ(processState(pid), 0) << "an ended child is reaped by the wait";
  // The second wait returns on the remembered end, without asking the system about a pid that may
  // by now belong to another process.
  EXPECT_TRUE(child.waitFor(100)) << "the end stays seen";
}

TEST_P(ChildProcessWait, TimesOutWhileTheChildRunsAndSleepsMeanwhile) {
  ChildProcess child;
  ASSERT_EQ(child.start({"sleep", "30"}), 0);
  auto before = Clock::now();
  EXPECT_FALSE(child.waitFor(100));
  // The bound sits a little under 100 so that rounding to whole milliseconds cannot fail the test.
  EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(90));
  EXPECT_FALSE(child.hasEnded());
  kill(child.pid(), SIGTERM);
  EXPECT_TRUE(child.waitFor(5000));
}

TEST_P(ChildProcessWait, AnAbandonedChildIsReapedWhenItEnds) {
  int pid;
  {
    // The inner scope ends while the child runs, so the destructor finds it unreaped and passes it
    // to abandon().
    ChildProcess child;
    ASSERT_EQ(child.start({"sleep", "30"}), 0);
    pid = child.pid();
    EXPECT_FALSE(child.waitFor(10));
  }
  EXPECT_TRUE(isRunning(pid)) << "abandoning leaves the child running";
  kill(pid, SIGTERM);
  // The reaping happens on another thread some time after the signal, so a single look could still
  // find the zombie.
  EXPECT_TRUE(waitUntilGone(pid)) << "state " << processState(pid);
}

TEST(ChildProcess, PassesTheWordsAsTheyAre) {
  TempFolder folder;
  // The brackets make empty words and blanks visible, and $0.out puts the output beside the
  // script.
  writeScript(folder, "args", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.out\"\n");
  ChildProcess child;
  // A shell in between would split the first word, expand the * and run the touch.
  ASSERT_EQ(child.start({folder / "args", "a b", "", "$(touch x)", "*", "'q'", "\xE6\x97\xA5"}), 0);
  ASSERT_TRUE(child.waitFor(5000));
  EXPECT_EQ(folder.read("args.out"), "[a b]\n[]\n[$(touch x)]\n[*]\n['q']\n[\xE6\x97\xA5]\n");
  EXPECT_FALSE(folder.exists("x"));
}

TEST(ChildProcess, LooksABareNameUpAlongThePath) {
  TempFolder folder;
  writeScript(folder, "tavisto-test-editor", "echo found > \"$1\"\n");
  // This is a copy because setenv may invalidate the pointer that getenv gave.
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (folder.path() + ":" + oldPath).c_str(), 1);
  ChildProcess child;
  int error = child.start({"tavisto-test-editor", folder / "out"});
  // The search along PATH is over when start() returns, so the old value can come back at once.
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_EQ(error, 0);
  ASSERT_TRUE(child.waitFor(5000));
  EXPECT_EQ(folder.read("out"), "found\n");
}

TEST(ChildProcess, GivesTheProgramsEnvironmentFolderAndAFreshSignalState) {
  TempFolder folder;
  char oldFolder[4096];
  ASSERT_NE(getcwd(oldFolder, sizeof oldFolder), nullptr);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  setenv("TAVISTO_TEST_VALUE", "v 1", 1);
  // A file of the program that is not closed on exec, a blocked and an ignored signal.
  int fd = dup2(open("/dev/null", O_RDONLY), 57);
  sigset_t usr1, previous;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &usr1, &previous);
  // An ignored signal stays ignored across exec, unlike one with a handler, so only an explicit
  // reset gives the child the default.
  auto oldPipe = signal(SIGPIPE, SIG_IGN);

  ChildProcess child;
  int error = child.start(
      {"/bin/sh", "-c",
       "{ pwd; echo \"$TAVISTO_TEST_VALUE\"; [ -e /proc/$$/fd/57 ] && echo fd57;"
       // The shell reads its own status with builtins: a forked grep could catch it in the
       // moment around a fork when it blocks every signal.
       " while IFS= read -r l; do case $l in SigBlk*|SigIgn*) printf '%s\\n' \"$l\";; esac; done"
       " < /proc/$$/status; } > out"});

  signal(SIGPIPE, oldPipe);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  close(fd);
  unsetenv("TAVISTO_TEST_VALUE");
  ASSERT_EQ(chdir(oldFolder), 0);
  ASSERT_EQ(error, 0);
  ASSERT_TRUE(child.waitFor(5000));
  // The path of the temporary folder ends in '/', which pwd does not print.
  std::string folderPath = folder.path().substr(0, folder.path().size() - 1);
  std::istringstream out(folder.read("out"));
  std::string line;
  std::getline(out, line);
  EXPECT_EQ(line, folderPath);
  std::getline(out, line);
  EXPECT_EQ(line, "v 1");
  std::getline(out, line);
  EXPECT_EQ(line, "SigBlk:\t0000000000000000") << "no fd57 line: the file stays the program's";
  std::getline(out, line);
  ASSERT_EQ(line.rfind("SigIgn:\t", 0), 0u) << line;
  // The label with its tab is 8 characters long; the rest is a hexadecimal mask.
  unsigned long long ignored = std::stoull(line.substr(8), nullptr, 16);
  // Signal n is bit n - 1 of the mask, so SIGPIPE, 13 on Linux, is 0x1000.
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << line;
}

TEST(ChildProcess, ReportsAFailedStartWithItsErrorNumber) {
  TempFolder folder;
  folder.write("plain", "#!/bin/sh\n");
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  // With this folder alone on PATH, the bare name plain can match just the file written above,
  // which is not executable.
  setenv("PATH", folder.path().c_str(), 1);
  struct Case {
    std::vector<std::string> words;
    int error;
  };
  // A file that is found but may not be run gives EACCES, by path or by bare name; the empty list
  // is turned down with EINVAL before anything is spawned.
  const Case cases[] = {
      {{"tavisto-no-such-program"}, ENOENT},
      {{folder / "missing"}, ENOENT},
      {{folder / "plain"}, EACCES},
      {{"plain"}, EACCES},
      {{folder.path()}, EACCES},
      {{}, EINVAL},
  };
  for (const auto& c : cases) {
    ChildProcess child;
    EXPECT_EQ(child.start(c.words), c.error) << (c.words.empty() ? "" : c.words[0]);
    // The pid stays 0 after a failure, which is what lets waitFor return at once.
    EXPECT_EQ(child.pid(), 0);
    EXPECT_TRUE(child.waitFor(100)) << "nothing to wait for";
  }
  setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
}  // namespace tavisto
