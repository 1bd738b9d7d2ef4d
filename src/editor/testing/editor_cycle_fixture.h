#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/entry_list.h"
#include "core/workspace.h"
#include "editor/editor_control.h"
#include "editor/editor_host.h"
#include "platform/process.h"
#include "platform/real_file_system.h"
#include "platform/testing/display_variable.h"
#include "platform/testing/process_state.h"
#include "testing/recording_user_interface.h"
#include "testing/temp_folder.h"

namespace tavisto {

/// The main window's side of the editor cycle: the editor path box, the history and a close
/// that does what the window's close handling does for the editor.
class FakeEditorHost : public EditorHost {
 public:
  explicit FakeEditorHost(const Workspace& workspace) : m_workspace(workspace) {}

  std::string currentEditorPath() const override { return editorPath; }
  void updateEditorHistory() override { ++historyUpdates; }
  void closeMainWindow() override {
    closeRunStates.push_back(m_workspace.runState);
    if (onClose) onClose();
  }
  void handleEventsUntilReadable(int descriptor, int milliseconds) override {
    m_workspace.ui.get().processEvents();
    waitUntilReadable(descriptor, milliseconds);
  }

  std::string editorPath;
  int historyUpdates = 0;
  std::vector<int> closeRunStates;  // the run-state word at each close
  std::function<void()> onClose;

 private:
  const Workspace& m_workspace;
};

/// An editor script that stays until the test tells it to stop, then edits its file with
/// a sed expression and ends.
struct StoppableEditor {
  std::string path;

  int pid() const {
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(path + ".pid");
      int pid = 0;
      if (in >> pid && pid > 0) return pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the editor never wrote its pid";
    return 0;
  }
  /// Tells it to edit and end; with waitForEnd, returns once it has ended.
  void stop(bool waitForEnd = true) const {
    int fd = open((path + ".fifo").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "\n", 1), 1);
    close(fd);
    if (waitForEnd) {
      ASSERT_TRUE(waitUntilEnded(pid()));
    }
  }
};

/// An entry list over files in a data folder, an edit file in a program folder, a window
/// that records, and the editor control under test. No X display unless a test sets one.
class EditorCycleFixture : public testing::Test {
 protected:
  EditorCycleFixture() {
    ui.onProcessEvents = [this] {
      // A safety net: a test whose editor never ends must not hang.
      if (++m_polls > 600) {
        ADD_FAILURE() << "the wait went on too long";
        workspace.runState = rsStopWait;
        return;
      }
      if (m_inPoll) {
        if (onNestedPoll) onNestedPoll();
        return;
      }
      if (!onPoll) return;
      m_inPoll = true;
      ++polls;
      onPoll();
      m_inPoll = false;
    };
    host.onClose = [this] {
      control.closeEditorWindow();
      workspace.runState = rsClosing;
    };
  }
  ~EditorCycleFixture() override {
    // An editor that a failed test left running is ended.
    for (const auto& path : m_stoppableEditors) {
      std::ifstream in(path + ".pid");
      int pid = 0;
      if (in >> pid && pid > 0 && processState(pid) != 0 && processState(pid) != 'Z') {
        kill(pid, SIGTERM);
      }
    }
  }

  /// Rows 1..n for files of the data folder, each file created, and the edit file holding
  /// their names.
  void setEntries(const std::vector<std::string>& names) {
    entries.setRowCount(static_cast<int>(names.size()) + 1);
    std::string editFile;
    for (std::size_t i = 0; i < names.size(); ++i) {
      int row = static_cast<int>(i) + 1;
      entries.setCell(DIR_PATH, row, data.path());
      entries.setCell(FILE_NAME, row, names[i]);
      data.write(names[i], names[i]);
      editFile += names[i] + "\r\n";
    }
    writeEditFile(editFile);
  }
  void writeEditFile(const std::string& bytes) { program.write("~tmp.txt", bytes); }

  std::vector<std::string> afterNames() const {
    std::vector<std::string> names;
    for (int row = 1; row < entries.rowCount(); ++row) {
      names.emplace_back(entries.cell(FILE_NAME_AFTER, row));
    }
    return names;
  }

  /// A shell script editor in the program folder; "$f" is its last argument, the edit file.
  std::string script(const std::string& name, const std::string& body) {
    std::string path = program / name;
    program.write(name, "#!/bin/sh\nfor f; do :; done\n" + body);
    chmod(path.c_str(), 0755);
    return path;
  }
  /// An editor that edits its file with sed and ends at once.
  std::string sedEditor(const std::string& name, const std::string& expression) {
    return script(name, "sed -i '" + expression + "' \"$f\"\n");
  }
  /// Ends the editor that the script at path started, should a failed test leave it running.
  /// The script writes its pid to path + ".pid" and hands its process over to the editor.
  void endAfterTest(const std::string& path) { m_stoppableEditors.push_back(path); }
  StoppableEditor stoppableEditor(const std::string& name, const std::string& expression) {
    std::string path = script(name, "echo $$ > \"$0.pid\"\nread line < \"$0.fifo\"\nsed -i '" +
                                        expression + "' \"$f\"\n");
    mkfifo((path + ".fifo").c_str(), 0600);
    m_stoppableEditors.push_back(path);
    return StoppableEditor{path};
  }

  TempFolder program;
  TempFolder data;
  EntryList entries;
  RecordingUserInterface ui;
  RealFileSystem fileSystem;
  Workspace workspace{entries, ui, fileSystem, program.path()};
  FakeEditorHost host{workspace};
  EditorControl control{workspace, host};
  DisplayVariable noDisplay{nullptr};

  /// Runs at each processEvents of the window, not nested in itself.
  std::function<void()> onPoll;
  int polls = 0;
  /// Runs at each processEvents inside onPoll, such as those of a nested cycle's wait.
  std::function<void()> onNestedPoll;

 private:
  int m_polls = 0;
  bool m_inPoll = false;
  std::vector<std::string> m_stoppableEditors;
};

}  // namespace tavisto
