#include "platform/session_bus.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/testing/environment_variable.h"
#include "platform/testing/private_wayland_session.h"
#include "platform/testing/silent_socket.h"
#include "testing/load_allowance.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(SessionBusQuit, WithoutALocalBusNothingIsSentAndTheAnswerComesAtOnce) {
  TempFolder noBusHere;
  EnvironmentVariable runtime("XDG_RUNTIME_DIR", noBusHere.path().c_str());
  ChildProcess child;
  ASSERT_EQ(child.start({"sleep", "30"}), 0);
  const char* addresses[] = {nullptr, "", "autolaunch:", "unixexec:path=/bin/true", "tcp:host=localhost,port=1",
                             "unix:path=/nonexistent/bus"};
  // An attempt that waited would take the time it is given, twice the load allowance.
  const milliseconds given = 2 * kLoadAllowance;
  for (const char* address : addresses) {
    SCOPED_TRACE(address != nullptr ? address : "(unset)");
    EnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS", address);
    const auto before = Clock::now();
    EXPECT_FALSE(requestQuitOverSessionBus(child.pid(), static_cast<int>(given.count())));
    EXPECT_LT(Clock::now() - before, kLoadAllowance) << "the answer waited";
  }
  EXPECT_FALSE(child.waitFor(0));
  kill(child.pid(), SIGTERM);
  EXPECT_TRUE(child.waitFor(5000));
}

// A bus that takes the connection and never answers: the attempt ends at its time, and the
// work between looks (the window's events) runs all through it, never long apart. A wait
// without a bound would take libdbus's own 25 s or for ever, and a blocking wait for the
// answer would hold the thread for the whole time. How far past its time the attempt ends,
// and how long the thread is held at most, bench/session_bus_bench measures.
TEST(SessionBusQuit, ABusThatNeverAnswersCostsTheTimeGivenAndNoFrozenWindow) {
  SilentSocket silent;
  ASSERT_FALSE(silent.address().empty());
  EnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS", silent.address().c_str());

  const milliseconds given{2000};
  std::vector<Clock::time_point> looks;
  const auto before = Clock::now();
  EXPECT_FALSE(requestQuitOverSessionBus(getpid(), static_cast<int>(given.count()),
                                         [&] { looks.push_back(Clock::now()); }));
  const auto after = Clock::now();
  EXPECT_GE(after - before, given - milliseconds(10));
  EXPECT_LT(after - before, given + kLoadAllowance) << "the attempt did not end at its time";
  ASSERT_GE(looks.size(), 5u);
  Clock::duration longestGap = looks.front() - before;
  for (std::size_t i = 1; i < looks.size(); ++i) longestGap = std::max(longestGap, looks[i] - looks[i - 1]);
  EXPECT_LT(longestGap, given / 2) << "the thread was held on the bus";
}

#ifdef TAVISTO_WAYLAND_TEST_EDITOR

// The test editor on a session bus of the test's own, its window on Qt's offscreen platform.
class SessionBusQuitOfAnEditor : public testing::Test {
 protected:
  void SetUp() override {
    if (!m_session.whyNot().empty()) GTEST_SKIP() << m_session.whyNot();
  }
  void TearDown() override {
    for (auto& editor : m_editors) {
      if (!editor->hasEnded()) kill(editor->pid(), SIGTERM);
      editor->waitFor(5000);
    }
  }

  // Starts the test editor on a file of its own and waits until its objects are on the bus.
  ChildProcess& startEditor(const std::string& name, const std::vector<std::string>& options) {
    m_folder.write(name, "a\n");
    std::vector<std::string> words{TAVISTO_WAYLAND_TEST_EDITOR, "--offscreen"};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back(m_folder / name);
    m_editors.push_back(std::make_unique<ChildProcess>());
    ChildProcess& editor = *m_editors.back();
    EXPECT_EQ(editor.start(words), 0);
    for (int i = 0; i < 200 && !m_folder.exists(name + ".ready") && !editor.waitFor(25); ++i) {
    }
    EXPECT_TRUE(m_folder.exists(name + ".ready")) << "the test editor did not come up";
    return editor;
  }

  PrivateWaylandSession m_session{PrivateWaylandSession::Parts::BusOnly};
  TempFolder m_folder;
  std::vector<std::unique_ptr<ChildProcess>> m_editors;
};

TEST_F(SessionBusQuitOfAnEditor, ReachesTheEditorsOwnConnectionAndNoOtherProgram) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool quits;
    bool busFromRuntimeFolder;  // DBUS_SESSION_BUS_ADDRESS unset, the bus in XDG_RUNTIME_DIR
  };
  const Case cases[] = {
      {"org.freedesktop.Application", {}, true, false},
      {"org.kde.KMainWindow", {"--kde"}, true, false},
      {"both, the application's quit taken and ignored, as kate does", {"--like-kate"}, true, false},
      {"nothing on the bus", {"--no-bus"}, false, false},
      {"beside a connection of its own that never answers", {"--silent-connection"}, true, false},
      {"the bus found in the runtime folder", {}, true, true},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = "names-" + std::to_string(++number);
    // A second editor that offers a quit too: the request must not reach it.
    ChildProcess& bystander = startEditor(file + "-bystander", {});
    ChildProcess& editor = startEditor(file, c.options);
    std::optional<EnvironmentVariable> noAddress;
    if (c.busFromRuntimeFolder) noAddress.emplace("DBUS_SESSION_BUS_ADDRESS", nullptr);
    const auto before = Clock::now();
    EXPECT_EQ(requestQuitOverSessionBus(editor.pid(), 1000), c.quits);
    EXPECT_LT(Clock::now() - before, milliseconds(1000) + kLoadAllowance) << "the request did not end at its time";
    // An editor that offers no quit has nothing on the bus, so only a signal, which the request
    // would have sent before it returned, could end it; 300 ms let that end show, and a slower
    // one could only let the fault pass.
    EXPECT_EQ(editor.waitFor(c.quits ? 5000 : 300), c.quits);
    EXPECT_EQ(m_folder.read(file), c.quits ? "closed-a\n" : "a\n");
    EXPECT_FALSE(bystander.waitFor(0)) << "another program was asked to quit";
    EXPECT_EQ(m_folder.read(file + "-bystander"), "a\n");
  }
}

// The real kate, as Debian has it, on Qt's offscreen platform with a home of the test's own: it
// takes the application's quit request and stays, so only its main window's file_quit ends it.
// The request is repeated until kate has put all its objects on the bus (a request that came
// before may find only some of them).
TEST_F(SessionBusQuitOfAnEditor, TheRealKateQuitsWhenAsked) {
  if (!std::filesystem::exists("/usr/bin/kate")) GTEST_SKIP() << "needs kate (scripts/setup-packages)";
  m_folder.write("names", "a\n");
  const EnvironmentVariable platform("QT_QPA_PLATFORM", "offscreen");
  const EnvironmentVariable home("HOME", m_folder.path().c_str());
  const EnvironmentVariable config("XDG_CONFIG_HOME", (m_folder / "config").c_str());
  const EnvironmentVariable data("XDG_DATA_HOME", (m_folder / "data").c_str());
  const EnvironmentVariable cache("XDG_CACHE_HOME", (m_folder / "cache").c_str());
  auto& kate = *m_editors.emplace_back(std::make_unique<ChildProcess>());
  ASSERT_EQ(kate.start({"kate", "--block", m_folder / "names"}), 0);
  bool ended = false;
  for (int tries = 0; tries < 60 && !ended; ++tries) {
    requestQuitOverSessionBus(kate.pid(), 1000);
    ended = kate.waitFor(500);
  }
  EXPECT_TRUE(ended) << "kate did not quit when asked over the bus";
}

#endif

}  // namespace
}  // namespace tavisto
