#include "platform/process.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/posix/deadline.h"

extern char** environ;

namespace tavisto {

namespace {

bool g_pidfdAllowed = true;

// Children whose reaper thread could not be made; reaped whenever a later child starts
// or is waited on.
std::vector<pid_t> g_abandoned;

void reapAbandoned() {
  std::erase_if(g_abandoned, [](pid_t pid) {
    pid_t result = waitpid(pid, nullptr, WNOHANG);
    return result != 0 && !(result < 0 && errno == EINTR);
  });
}

void* reapWhenEnded(void* argument) {
  auto pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(argument));
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return nullptr;
}

// A thread per abandoned child blocks in waitpid on that one pid: it spends no processor
// time, never takes a child that belongs to anybody else (no waitpid(-1), no SIGCHLD
// handler), and the zombie goes the moment the child ends.
void abandon(pid_t pid) {
  if (waitpid(pid, nullptr, WNOHANG) != 0) return;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  // PTHREAD_STACK_MIN may be a sysconf() call, which gives -1 when it has no answer.
  const long leastStack = PTHREAD_STACK_MIN;
  pthread_attr_setstacksize(&attributes, std::max<size_t>(leastStack > 0 ? static_cast<size_t>(leastStack) : 0, 64 * 1024));
  // Signals meant for the program must never land on the reaper.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_t thread;
  int error = pthread_create(&thread, &attributes, reapWhenEnded,
                             reinterpret_cast<void*>(static_cast<intptr_t>(pid)));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attributes);
  if (error != 0) g_abandoned.push_back(pid);
}

using Clock = std::chrono::steady_clock;

void sleepMilliseconds(int milliseconds) {
  timespec rest{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) < 0 && errno == EINTR) {
  }
}

}  // namespace

void ChildProcess::setPidfdAllowed(bool allowed) { g_pidfdAllowed = allowed; }

ChildProcess::~ChildProcess() {
  if (m_waitHandle >= 0) close(static_cast<int>(m_waitHandle));
  if (m_pid > 0 && !m_reaped) abandon(m_pid);
}

int ChildProcess::start(const std::vector<std::string>& words) {
  reapAbandoned();
  if (words.empty() || m_pid != 0) return EINVAL;
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
  // The editor must not hold the program's files, such as the lock that keeps a second
  // copy out, after the program has ended.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A fresh start: no blocked signals, every signal's handling at its default.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  // glibc reports a failed exec (not found, not executable) through the result.
  int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return error;

  m_pid = pid;
  // The child is not reaped until we say so, so its pid cannot name another process here.
  if (g_pidfdAllowed) m_waitHandle = syscall(SYS_pidfd_open, pid, 0);
  return 0;
}

bool ChildProcess::reapIfEnded() {
  int status = 0;
  pid_t result;
  do {
    result = waitpid(m_pid, &status, WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result == 0) return false;
  // Reaped, or the wait failed (ECHILD: someone else took it); either way it is gone.
  m_reaped = result == m_pid;
  m_ended = true;
  return true;
}

bool ChildProcess::waitFor(int milliseconds) {
  reapAbandoned();
  if (m_pid <= 0 || m_ended) return true;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  if (m_waitHandle < 0) {
    // No pidfd: look, then sleep at most 100 ms at a time.
    for (;;) {
      if (reapIfEnded()) return true;
      long long left = millisecondsUntil(deadline);
      if (left == 0) return false;
      sleepMilliseconds(static_cast<int>(std::min(100LL, left)));
    }
  }
  for (;;) {
    long long left = millisecondsUntil(deadline);
    pollfd entry{static_cast<int>(m_waitHandle), POLLIN, 0};
    int ready = poll(&entry, 1, static_cast<int>(left));
    if (ready > 0) {
      // Readable means ended; should the zombie not be there yet, it is reaped later.
      if (!reapIfEnded()) m_ended = true;
      return true;
    }
    if (ready == 0) return reapIfEnded();
    if (errno != EINTR) {
      m_ended = true;  // a failed wait counts as the end; the child is reaped when it ends
      return true;
    }
  }
}

void waitUntilReadable(int descriptor, int milliseconds) {
  if (descriptor < 0) {
    sleepMilliseconds(milliseconds);
    return;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    pollfd entry{descriptor, POLLIN, 0};
    const int ready = poll(&entry, 1, static_cast<int>(millisecondsUntil(deadline)));
    if (ready >= 0 || errno != EINTR) return;
  }
}

}  // namespace tavisto
