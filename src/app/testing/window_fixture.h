#pragma once

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/entry_table_model.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/session_wiring.h"
#include "testing/temp_folder.h"
#include "settings/ini_file.h"

namespace tavisto {

/// A session and its main window over a temporary program folder, with the question and error
/// boxes answered by the test: questions get OK unless an answer was queued, errors are recorded.
class WindowFixture {
 public:
  /// Writes an editor script (a shell script body) into the program folder; returns its path.
  std::string writeEditor(const std::string& name, const std::string& body) {
    folder.write(name, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(folder / name, std::filesystem::perms::owner_all);
    return folder / name;
  }

  /// A new session and window; any earlier ones end first.
  void start(const std::string& settingsText = {}) {
    if (!settingsText.empty()) folder.write("tavisto.ini", settingsText);
    modelTester.reset();
    window.reset();
    session = std::make_unique<Session>(folder.path());
    modelTester = std::make_unique<QAbstractItemModelTester>(
        &session->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    openWindow(MainWindow::Files{folder / "tavisto.ini", {"editor-one", "editor-two", "editor-three"}, folder.path()});
  }

  /// A new window over the session, in place of the one before.
  void openWindow(MainWindow::Files files) {
    window.reset();
    window = std::make_unique<MainWindow>(std::move(files), session->model());
    connectSession(*session, *window);
    if (realBoxes) {
      activate();
      return;
    }
    window->setBoxes({[this](const QString& text, const QString& caption, DefaultAnswer) {
                        questions.push_back(caption + "|" + text);
                        if (onQuestion) onQuestion();
                        if (answers.empty()) return true;
                        bool answer = answers.front();
                        answers.erase(answers.begin());
                        return answer;
                      },
                      [this](const std::string& message) {
                        errors.push_back(message);
                        if (onError) onError();
                      }});
    activate();
  }

  void activate() {
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
  }

  /// Runs answer on the first modal box or dialog that comes up, once it has the keyboard
  /// focus, from inside its own event loop, as the user answers it. A box that does not come
  /// within five seconds fails the test; one still open five seconds after is closed, so that
  /// a wrong answer fails the test instead of hanging it.
  void whenModalShows(std::function<void(QWidget* modal)> answer) {
    auto* poll = new QTimer(window.get());
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, deadline, answered = false, answer = std::move(answer)]() mutable {
      QWidget* modal = QApplication::activeModalWidget();
      if (answered) {
        if (modal == nullptr) {
          poll->deleteLater();
        } else if (deadline->hasExpired()) {
          ADD_FAILURE() << "the modal box was not answered";
          modal->close();
          poll->deleteLater();
        }
        return;
      }
      if (deadline->hasExpired()) {
        ADD_FAILURE() << "no modal box came up";
        poll->deleteLater();
        return;
      }
      if (modal == nullptr || !modal->isVisible()) return;
      // A new box takes the focus as the window system activates it.
      if (!modal->isAncestorOf(QApplication::focusWidget())) {
        QApplication::setActiveWindow(modal);
        return;
      }
      answered = true;
      *deadline = QDeadlineTimer(5000);
      answer(modal);
    });
    poll->start(20);
  }

  /// Handles events until the condition holds or five seconds have passed.
  template <typename Condition>
  bool settleUntil(Condition condition) {
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
  }
  void settle() { QCoreApplication::processEvents(); }

  /// Opens a menu of the menu bar with Alt and its letter, as the user does from the focused
  /// widget; the test fails when no menu opens.
  void openMenu(QWidget* focus, Qt::Key menu) {
    QTest::keyClick(focus, menu, Qt::AltModifier);
    ASSERT_TRUE(settleUntil([] { return QApplication::activePopupWidget() != nullptr; })) << "no menu opened";
    settle();  // the platform's own handling of the new menu
  }

  /// What the window system does once a menu has closed. A menu never takes the activation
  /// from its window, but this platform hands it to every window it shows: it goes back.
  void menuClosed() {
    settle();
    if (!window->isClosed() && QApplication::activePopupWidget() == nullptr) activate();
  }

  /// Opens a menu of the menu bar with Alt and its letter, as the user does from the focused
  /// widget, then picks the item by its letter in the menu that opened.
  void chooseFromMenu(QWidget* focus, Qt::Key menu, Qt::Key item) {
    ASSERT_NO_FATAL_FAILURE(openMenu(focus, menu));
    QTest::keyClick(QApplication::activePopupWidget(), item);
    menuClosed();
  }

  /// Where the keyboard focus is, for a failure message.
  static std::string focusName() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) return "nowhere";
    return std::string(focus->metaObject()->className()) + " \"" + focus->objectName().toStdString() + "\"";
  }

  /// Whether the keyboard focus is in the grid: on the grid itself or on its open cell editor.
  ::testing::AssertionResult focusIsInGrid() const {
    QWidget* focus = QApplication::focusWidget();
    QTableView* grid = window->grid();
    if (focus != nullptr && (focus == grid || grid->isAncestorOf(focus))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the focus is on " << focusName() << ", not in the grid";
  }

  /// Whether the keyboard focus is in the editor path box.
  ::testing::AssertionResult focusIsInEditorPathBox() const {
    QWidget* focus = QApplication::focusWidget();
    QComboBox* box = window->editorPathBox();
    if (focus != nullptr && (focus == box || box->isAncestorOf(focus))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the focus is on " << focusName() << ", not in the editor path box";
  }

  /// Makes the window active and clicks a cell of the grid (a model row and column), which
  /// takes the focus there as the user's click does. The click goes to what the cell shows
  /// on top: the cell editor open on it, else the grid.
  ::testing::AssertionResult clickCell(int row, int column) {
    activate();
    QTableView* grid = window->grid();
    const QModelIndex cell = grid->model()->index(row, column);
    if (!cell.isValid()) return ::testing::AssertionFailure() << "no cell " << row << "," << column;
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    QWidget* target = grid->viewport()->childAt(at);
    if (target == nullptr) target = grid->viewport();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(grid->viewport(), at));
    settle();
    if (grid->currentIndex() != cell) return ::testing::AssertionFailure() << "the click did not reach the cell";
    return focusIsInGrid();
  }

  /// The cell editor open in the grid with the keyboard focus, if any.
  QLineEdit* focusedCellEditor() const {
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return editor != nullptr && window->grid()->isAncestorOf(editor) ? editor : nullptr;
  }

  /// Types text in place of a cell's text as the user does: a click on the cell, which opens
  /// its editor (at once on a new current cell, after the double-click time on the current
  /// one), Ctrl+A, the text, Enter. Fails unless the editor opened on the cell's text and
  /// closed again, leaving the focus on the grid.
  ::testing::AssertionResult typeIntoCell(int row, int column, const QString& text) {
    if (auto clicked = clickCell(row, column); !clicked) return clicked;
    QTableView* grid = window->grid();
    if (!settleUntil([this] { return focusedCellEditor() != nullptr; })) {
      return ::testing::AssertionFailure() << "the click opened no cell editor; the focus is on " << focusName();
    }
    QLineEdit* editor = focusedCellEditor();
    if (editor->text() != grid->model()->index(row, column).data(Qt::EditRole).toString()) {
      return ::testing::AssertionFailure() << "the cell editor opened on " << editor->text().toStdString();
    }
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    if (QApplication::focusWidget() != grid) {
      return ::testing::AssertionFailure() << "Enter left the focus on " << focusName();
    }
    return ::testing::AssertionSuccess();
  }

  /// Presses a key on the widget that has the keyboard focus, as the user's key arrives; with
  /// the focus nowhere, the test fails.
  static void press(QKeyCombination key) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
      ADD_FAILURE() << "no widget has the focus for the key";
      return;
    }
    QTest::keyClick(focus, key.key(), key.keyboardModifiers());
  }

  /// A click on the window's close box, as the window system reports it: a close event to
  /// the window's own native window, which Qt hands to the window's close handling (QTest has
  /// no close box, and the platform of these tests no window manager).
  void clickCloseBox() {
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
    settle();
  }

  std::string settingsText() const { return folder.read("tavisto.ini"); }

  TempFolder folder;
  std::unique_ptr<Session> session;  // outlives the window
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<QAbstractItemModelTester> modelTester;
  std::vector<QString> questions;
  std::vector<bool> answers;
  std::function<void()> onQuestion;  // runs as each recorded question is asked, before its answer
  /// Runs when an error box comes up, after its text is recorded.
  std::function<void()> onError;
  std::vector<std::string> errors;
  bool realBoxes = false;  // the window's own boxes, answered with keys, in place of the recording ones
};

}  // namespace tavisto
