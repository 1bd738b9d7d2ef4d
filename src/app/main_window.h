#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/entry_grid.h"
#include "app/session_window.h"
#include "core/options.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QSplitter;

namespace tavisto {

class CloseHost;
class EditorPathBox;
class EntryTableModel;
class StatusLine;
class WindowSettings;
struct Settings;

/// The program's only window: the grid over the entry list's model, the editor path box with
/// its history, the option ticks, the status line, the menus and the close handling. It is
/// the window that the core and the editor cycle reach; its commands are signals, which the
/// session behind it answers; it knows nothing of the list.
///
/// Each group of methods below lives in the file its comment names.
class MainWindow : public QMainWindow, public SessionWindow {
  Q_OBJECT

 public:
  struct Files {
    std::string settingsFile;
    std::vector<std::string> defaultEditorPaths;
    std::string programFolder;  // shown in the about box
  };
  /// How questions and errors reach the user in place of the modal boxes, for tests that
  /// answer them without one; an empty function leaves its box as it is.
  struct Boxes {
    std::function<bool(const QString& text, const QString& caption, DefaultAnswer preselected)> askOkCancel;
    std::function<void(const std::string& message)> showError;
  };

  // The controls and menus (main_window.cpp).

  /// Creates the window over the model: caption, start text, then the settings, which also
  /// show it. The model must outlive the window.
  MainWindow(Files files, EntryTableModel& model, QWidget* parent = nullptr);
  ~MainWindow() override;

  static QString captionText(const std::string& fileVersion, const std::string& legalCopyright);

  QString statusText() const;
  QAction* action(const char* objectName) const;
  /// The option's check item in the Settings menu.
  QAction* optionItem(Option option) const;
  QTableView* grid() const { return m_grid; }
  QComboBox* editorPathBox() const;
  QGroupBox* optionGroup() const { return m_optionGroup; }
  QSplitter* splitter() const { return m_splitter; }
  StatusLine* statusLine() const { return m_status; }
  QLabel* checkSummary() const { return m_checkSummary; }

  /// The list row of the grid's current cell; 0 when there is none.
  int currentEntryRow() const;
  /// Makes the list row the grid's current row (keeping the column) and shows it.
  void goToEntryRow(int row);

  // The window as the core, the editor cycle and the session reach it
  // (main_window_session.cpp).

  void setBoxes(Boxes boxes) { m_boxes = std::move(boxes); }

  // UserInterface
  void setStatusText(std::string_view text) override;
  /// Lets Qt handle the pending events at most every few milliseconds, so that a step that
  /// calls it once per item answers input at once without paying for it per item.
  void processEvents() override;
  bool askOkCancel(std::string_view text, std::string_view caption, DefaultAnswer preselected) override;
  void showFailureReason(int row, std::string_view reason) override;
  void setBusyCursor(bool busy) override;
  bool option(Option option) const override;

  // EditorHost (closeMainWindow() is the close handling's)
  std::string currentEditorPath() const override;
  void updateEditorHistory() override;
  void handleEventsUntilReadable(int descriptor, int milliseconds) override;

  // SessionWindow
  void showCheckSummary(std::string_view summary) override;
  void showError(std::string_view message) override;
  int chooseUndoRecord(const std::vector<UndoChoice>& choices) override;

  // Paths that arrive (main_window_drops.cpp).

  /// Paths a second start handed over: the window comes to the front, activated with the
  /// launcher's token where the platform needs one, and the paths are dropped on it (none, no
  /// drop) once no modal box or dialog is open.
  void takeHandOver(const std::vector<std::string>& paths, const std::string& activationToken);

  // The close handling (main_window_close.cpp).

  /// The run-state word and the editor's close request of the close handling; without one,
  /// the state is rsNormal and no editor is asked to close.
  void setCloseHost(CloseHost* host) { m_closeHost = host; }
  /// The automatic quit: closes the window through its close handling; raises Error when
  /// the close handling fails (the window then stays open).
  void closeMainWindow() override;
  /// Whether the close handling has let the window close: an accepted close hides the window,
  /// and nothing shows it again.
  bool isClosed() const { return isHidden(); }

 signals:
  void newRequested();
  void renameRequested();
  void takeDataRequested();
  void undoLoadRequested();
  void undoHistoryRequested();
  void nextProblemRequested();
  /// Files or folders were dropped anywhere on the window.
  void pathsDropped(std::vector<std::string> paths);

 protected:
  // main_window_drops.cpp
  bool eventFilter(QObject* watched, QEvent* event) override;
  // main_window_close.cpp
  void closeEvent(QCloseEvent* event) override;

 private:
  // main_window.cpp
  void createControls(EntryTableModel& model);
  void createMenu();
  /// Runs before every command: the text of an open cell editor goes to its cell first.
  void commitCellEditor();

  // main_window_drops.cpp
  /// Lets the user choose files (or one folder) and hands them on as a drop of those paths.
  void addPathsFromDialog(bool folder);
  /// Hands paths on as dropped on the window.
  void dropPaths(std::vector<std::string> paths);
  void dropOnceNoBoxIsOpen(std::vector<std::string> paths);
  /// Shows the window in front of the others with the input focus, as far as the window
  /// manager or compositor lets it.
  void bringToFront(const std::string& activationToken);

  // main_window_close.cpp
  void exitWith(int runState);
  int runState() const;

  // main_window_settings.cpp
  void loadSettings();
  void saveSettings();
  /// The editor history and the option ticks into their controls, then the layout; shows the
  /// window.
  void applySettings(const Settings& settings);
  /// What the controls and the layout hold now; changes nothing.
  Settings collectSettings() const;

  Files m_files;
  EntryTableModel& m_model;
  Boxes m_boxes;
  CloseHost* m_closeHost = nullptr;
  int m_busyDepth = 0;
  long long m_lastEventsProcessed = std::numeric_limits<long long>::min() / 2;

  bool m_closeErrorsPropagate = false;
  std::optional<std::string> m_closeError;

  EntryGrid* m_grid = nullptr;
  QSplitter* m_splitter = nullptr;
  QGroupBox* m_optionGroup = nullptr;
  EditorPathBox* m_editorPath = nullptr;
  StatusLine* m_status = nullptr;
  QLabel* m_checkSummary = nullptr;
  std::unique_ptr<WindowSettings> m_windowSettings;
  std::array<QAction*, kOptionCount> m_options{};
};

}  // namespace tavisto
