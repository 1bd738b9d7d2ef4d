#pragma once

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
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
                        if (answers.empty()) return true;
                        bool answer = answers.front();
                        answers.erase(answers.begin());
                        return answer;
                      },
                      [this](const std::string& message) { errors.push_back(message); }});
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
  /// widget, then picks the item by its letter in the menu that opened.
  void chooseFromMenu(QWidget* focus, Qt::Key menu, Qt::Key item) {
    QTest::keyClick(focus, menu, Qt::AltModifier);
    ASSERT_TRUE(settleUntil([] { return QApplication::activePopupWidget() != nullptr; })) << "no menu opened";
    QTest::keyClick(QApplication::activePopupWidget(), item);
    settle();
  }

  std::string settingsText() const { return folder.read("tavisto.ini"); }

  TempFolder folder;
  std::unique_ptr<Session> session;  // outlives the window
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<QAbstractItemModelTester> modelTester;
  std::vector<QString> questions;
  std::vector<bool> answers;
  std::vector<std::string> errors;
  bool realBoxes = false;  // the window's own boxes, answered with keys, in place of the recording ones
};

}  // namespace tavisto
