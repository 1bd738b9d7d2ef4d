#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/process.h"
#include "platform/testing/environment_variable.h"
#include "testing/temp_folder.h"

namespace tavisto {

/// A Wayland session of the test's own: a headless weston and a session bus (dbus-daemon),
/// both in a private runtime folder (mode 0700); or the bus alone. While the object lives,
/// XDG_RUNTIME_DIR, WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS name them (and Qt's clients
/// started meanwhile use no EGL); the old values come back after. whyNot() is empty when all run, else it says what could not start (the
/// test then skips). Each start waits at most five seconds; all end with the object.
class PrivateWaylandSession {
 public:
  enum class Parts { CompositorAndBus, BusOnly };

  explicit PrivateWaylandSession(Parts parts = Parts::CompositorAndBus) {
    ::chmod(m_runtime.path().c_str(), 0700);
    m_runtimeVariable.emplace("XDG_RUNTIME_DIR", m_runtime.path().c_str());
    if (parts == Parts::CompositorAndBus) {
      m_whyNot = start(m_compositor, "weston",
                       "exec weston --backend=headless-backend.so --socket=wayland-tavisto --idle-time=0 >\"$0\" 2>&1",
                       m_runtime / "weston.log", waylandSocket());
      if (!m_whyNot.empty()) {
        m_whyNot += lastLine(m_runtime.read("weston.log"));
        return;
      }
      m_display.emplace("WAYLAND_DISPLAY", "wayland-tavisto");
      // Qt's clients draw their widgets in shared memory and need no EGL. Kept out, Mesa's EGL
      // driver leaves none of the blocks that it leaks and unloads at exit, which the leak
      // sanitizer can neither attribute nor suppress and so reports as the program's own.
      m_bufferIntegration.emplace("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
    }
    const std::string bus = m_runtime / "bus";
    m_whyNot = start(m_bus, "dbus-daemon",
                     "exec dbus-daemon --session --nofork --nopidfile --address=\"unix:path=$0\" >/dev/null 2>&1",
                     bus, bus);
    if (!m_whyNot.empty()) return;
    m_busAddress.emplace("DBUS_SESSION_BUS_ADDRESS", busAddress().c_str());
  }
  ~PrivateWaylandSession() {
    m_busAddress.reset();
    m_bufferIntegration.reset();
    m_display.reset();
    for (ChildProcess* process : {m_bus.get(), m_compositor.get()}) {
      if (process == nullptr || process->hasEnded()) continue;
      kill(process->pid(), SIGTERM);
      if (!process->waitFor(5000)) kill(process->pid(), SIGKILL);
    }
    m_runtimeVariable.reset();
  }
  PrivateWaylandSession(const PrivateWaylandSession&) = delete;
  PrivateWaylandSession& operator=(const PrivateWaylandSession&) = delete;

  const std::string& whyNot() const { return m_whyNot; }
  /// The compositor's socket, by its full path (which WAYLAND_DISPLAY may hold too).
  std::string waylandSocket() const { return m_runtime / "wayland-tavisto"; }
  std::string busAddress() const { return "unix:path=" + m_runtime / "bus"; }

 private:
  static std::string lastLine(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text.empty() ? "" : ": " + text.substr(text.rfind('\n') + 1);
  }

  // Starts the shell command (with argument) and waits until the socket appears.
  static std::string start(std::unique_ptr<ChildProcess>& process, const std::string& program,
                           const std::string& command, const std::string& argument,
                           const std::string& socket) {
    process = std::make_unique<ChildProcess>();
    if (process->start({"sh", "-c", command, argument}) != 0) return "no shell to start " + program;
    for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i) {
      if (process->waitFor(50)) return program + " ended at its start (is it installed?)";
    }
    if (access(socket.c_str(), F_OK) != 0) return program + " made no socket within five seconds";
    return "";
  }

  TempFolder m_runtime;
  std::optional<EnvironmentVariable> m_runtimeVariable;
  std::optional<EnvironmentVariable> m_display;
  std::optional<EnvironmentVariable> m_bufferIntegration;
  std::optional<EnvironmentVariable> m_busAddress;
  std::unique_ptr<ChildProcess> m_compositor;
  std::unique_ptr<ChildProcess> m_bus;
  std::string m_whyNot;
};

}  // namespace tavisto
