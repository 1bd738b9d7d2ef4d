#include "editor/editor_control.h"

#include <errno.h>

#include <chrono>

#include "core/edit_file.h"
#include "core/error.h"
#include "core/file_system.h"
#include "core/rename_run.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "core/workspace.h"
#include "editor/editor_command.h"
#include "editor/editor_host.h"
#include "platform/process.h"
#include "platform/process_identity.h"
#include "platform/session_bus.h"
#include "platform/wayland_session.h"

namespace tavisto {

EditorControl::EditorControl(Workspace& workspace, EditorHost& host)
    : m_workspace(workspace), m_host(&host) {}

void EditorControl::RunEditorCycle() {
  UserInterface& ui = m_workspace.ui;
  auto words = editorCommand(m_host->currentEditorPath(), m_workspace.editFilePath());
  ui.setStatusText(translate("EditorControl", "エディタを起動中..."));

  // Each cycle owns its editor, so a cycle nested in this one's wait leaves it alone. When
  // the wait stops early, the editor runs on and is reaped once it ends.
  ChildProcess editor;
  int error = !words ? EINVAL : words->empty() ? ENOENT : editor.start(*words);
  if (error != 0) {
    ui.setStatusText(translate("EditorControl", "エディタの起動に失敗しました"));
    throw Error(fillText(translate("EditorControl", "エディタの起動に失敗しました (%1)"), {m_workspace.fs.errorText(error)}));
  }
  m_host->updateEditorHistory();
  m_latestEditorPid = editor.pid();
  m_latestEditorStart = processStartTime(editor.pid());
  m_latestEditorInTerminal = runsInTerminal(*words);

  // The readiness wait: until the editor shows its window, ends, or the time is up. The
  // window's events are handled meanwhile, as in the wait for the editor's end, so an editor
  // that never shows an X11 window does not freeze the window. In a Wayland session an editor
  // of its own has no X11 window to wait for, so the wait returns at once.
  if (!inWaylandSession()) waitForProcessWindow(editor, kReadyMilliseconds, [&ui] { ui.processEvents(); });
  if (WindowId window = findProcessWindow(editor.pid()); window != 0) {
    m_editorWindow = window;
    m_editorWindowPid = editor.pid();
    m_editorWindowInTerminal = m_latestEditorInTerminal;
  }

  m_workspace.runState = rsNormal;
  ui.setStatusText(translate("EditorControl", "エディタの終了を待機中..."));
  // The window handles its events as they come while the editor runs; the run-state word is
  // read after every wait that did not see the end, at least every poll's time: an editor that
  // ended in the meantime is read back even when a stop came just before.
  while (!editor.waitFor(0)) {
    if (m_workspace.runState > rsNoSave) return;
    m_host->handleEventsUntilReadable(editor.endDescriptor(), kPollMilliseconds);
  }
  if (m_latestEditorPid == editor.pid()) m_latestEditorPid = 0;
  afterEditorEnded();
}

void EditorControl::afterEditorEnded() {
  UserInterface& ui = m_workspace.ui;
  if (LoadFromEditFile(m_workspace) == -1) return;
  if (!ui.option(Option::ConfigAfterQuitJustChange)) return;
  int failed = ExecuteRename(m_workspace);
  if (!ui.option(Option::ConfigExRunQuit)) return;
  if (failed > 0 && ui.option(Option::ConfigConfilmRunQuitError)) return;
  // rsNormal, so that the close handling saves the settings.
  m_workspace.runState = rsNormal;
  m_host->closeMainWindow();
}

void EditorControl::GetDataFromEditorClick() {
  LoadFromEditFile(m_workspace);
  m_workspace.runState = rsStopWait;
  m_workspace.ui.get().setStatusText(translate("EditorControl", "エディタからデータを受け取りました(エディタの終了待ちを中止)"));
}

void EditorControl::closeEditorWindow() {
  UserInterface& ui = m_workspace.ui;
  if (!ui.option(Option::ConfigQuitEditorQuit) || m_closingEditor) return;
  m_closingEditor = true;
  struct Done {
    bool& closing;
    ~Done() { closing = false; }
  } done{m_closingEditor};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseMilliseconds);

  if (m_editorWindow != 0 && !m_editorWindowInTerminal && requestWindowClose(m_editorWindow, m_editorWindowPid)) return;
  // An editor whose wait stopped early may have ended since, and its id may name another
  // process by now.
  const int pid = m_latestEditorPid;
  if (pid == 0 || m_latestEditorInTerminal || processStartTime(pid) != m_latestEditorStart) return;
  if (requestWindowClose(findProcessWindow(pid), pid)) return;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return;
  requestQuitOverSessionBus(pid, static_cast<int>(left.count()), [&ui] { ui.processEvents(); });
}

}  // namespace tavisto
