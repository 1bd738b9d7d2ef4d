#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/entry_list.h"
#include "core/user_interface.h"
#include "core/workspace.h"
#include "editor/editor_host.h"
#include "platform/real_file_system.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;

namespace tavisto {

class EditorControl;
class EntryTableModel;
class StatusLine;
struct Settings;

/// The program's only window. It holds the controls and the state behind them (the entry
/// list, the option ticks, the run-state word, the editor history) and wires its commands to
/// the operations below it; every command's error is shown in the error box at its edge.
class MainWindow : public QMainWindow, public UserInterface, public EditorHost {
  Q_OBJECT

 public:
  struct Files {
    std::string programFolder;  // with its trailing '/'
    std::string settingsFile;
    std::vector<std::string> defaultEditorPaths;
  };
  /// How questions and errors reach the user; tests answer them without a modal box.
  struct Boxes {
    std::function<bool(const QString& text, const QString& caption)> askOkCancel;
    std::function<void(const std::string& message)> showError;
  };

  /// Creates the window: caption, column titles, first row number, start text, then the
  /// settings, which also show it.
  explicit MainWindow(Files files, QWidget* parent = nullptr);
  ~MainWindow() override;

  void setBoxes(Boxes boxes) { m_boxes = std::move(boxes); }

  // UserInterface
  void setStatusText(std::string_view text) override;
  void processEvents() override;
  bool askOkCancel(std::string_view text, std::string_view caption) override;
  void setBusyCursor(bool busy) override;
  bool option(Option option) const override;
  int runState() const override { return m_runState; }
  void setRunState(int state) override { m_runState = state; }

  // EditorHost
  std::string currentEditorPath() const override;
  void updateEditorHistory() override;
  void closeMainWindow() override;

  /// The command-line editing cycle; its errors pass to the caller.
  void runCommandLineCycle(const std::vector<std::string>& paths);
  /// Dropped paths: the editing cycle runs once the drop event has returned.
  void dropPaths(std::vector<std::string> paths);
  /// Whether the close handling has let the window close.
  bool isClosed() const { return m_closed; }

  EntryList& entries() { return m_entries; }
  Workspace& workspace() { return m_workspace; }
  QString statusText() const;
  QAction* action(const char* objectName) const;
  QTableView* grid() const { return m_grid; }
  QComboBox* editorPathBox() const { return m_editorPath; }
  QGroupBox* optionGroup() const { return m_optionGroup; }
  QSplitter* splitter() const { return m_splitter; }
  StatusLine* statusLine() const { return m_status; }

  static QString captionText(const std::string& fileVersion, const std::string& legalCopyright);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  void createMenu();
  void applySettings(const Settings& settings);
  Settings collectSettings();
  void loadSettings();
  void saveSettings();
  void browseForEditor();
  void runDropCycle(const std::vector<std::string>& paths);
  /// Runs a command and shows its error in the error box.
  void guarded(const std::function<void()>& command);
  /// Runs a command that changes the list or the program's files once no step that handles
  /// events between its items is running, so that it never works on a half-done list or file.
  void whenNoStepRuns(std::function<void()> command);

  Files m_files;
  EntryList m_entries;
  RealFileSystem m_fileSystem;
  Workspace m_workspace;
  std::unique_ptr<EditorControl> m_editor;
  Boxes m_boxes;

  int m_runState = rsNormal;
  int m_historyCapacity = 10;
  bool m_closed = false;
  bool m_closeErrorsPropagate = false;
  std::string m_closeError;
  int m_busyDepth = 0;
  long long m_lastEventsProcessed = std::numeric_limits<long long>::min() / 2;
  QString m_lastChosenEditor;

  EntryTableModel* m_model = nullptr;
  QTableView* m_grid = nullptr;
  QSplitter* m_splitter = nullptr;
  QGroupBox* m_optionGroup = nullptr;
  QLabel* m_editorPathLabel = nullptr;
  QComboBox* m_editorPath = nullptr;
  QPushButton* m_browse = nullptr;
  StatusLine* m_status = nullptr;
  std::array<QAction*, kOptionCount> m_options{};
};

}  // namespace tavisto
