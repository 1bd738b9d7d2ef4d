#include "app/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QFocusEvent>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/status_line.h"
#include "app/testing/event_watcher.h"
#include "app/testing/window_fixture.h"
#include "editor/editor_control.h"

namespace tavisto {
namespace {

class MainWindowTest : public ::testing::Test, public WindowFixture {};

constexpr const char* kStartText =
    "ファイルをドロップしてください。起動したエディタ上で編集し、保存してから終了し、[変更開始(F5)]してください";

TEST_F(MainWindowTest, CreationShowsCaptionTitlesFirstRowAndStartText) {
  start();
  // The build's version (the project's, as CMake defines it for the window), in the four
  // numbers of a file version.
  EXPECT_EQ(window->windowTitle(),
            QString("Tavisto   Ver ") + TAVISTO_FILE_VERSION + "   " + TAVISTO_LEGAL_COPYRIGHT);
  EXPECT_TRUE(QRegularExpression(R"(^\d+\.\d+\.\d+\.\d+$)").match(TAVISTO_FILE_VERSION).hasMatch()) << TAVISTO_FILE_VERSION;
  EXPECT_EQ(window->statusText(), kStartText);
  settle();
  QAbstractItemModel* model = window->grid()->model();
  const char* titles[] = {"フォルダパス", "ファイル名", "(変更後)フォルダパス", "(変更後)ファイル名", "変更結果"};
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), titles[column]);
  }
  EXPECT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->editorPathBox()->currentText(), "editor-one");
  EXPECT_EQ(window->editorPathBox()->count(), 3);
}

struct MenuItemCase {
  const char* name;
  const char* menu;
  const char* caption;
  QKeySequence shortcut;
  bool checkable;
  bool visible;
};

TEST_F(MainWindowTest, MenuItemsHaveTheirCaptionsShortcutsAndKinds) {
  start();
  const MenuItemCase cases[] = {
      {"NewNormal", "ファイル(&F)", "新規作成(&N)", {}, false, false},
      {"ExitNoSave", "ファイル(&F)", "設定を保存せずに終了(&Y)", {}, false, true},
      {"ExitNormal", "ファイル(&F)", "終了(&X)", {}, false, true},
      {"NowEditStart", "実行(&R)", "変更開始(&E)", Qt::Key_F5, false, true},
      {"GetDataFromEditor", "実行(&R)", "エディタからデータを受け取る(&D)", Qt::Key_F7, false, true},
      {"UndoLoad", "実行(&R)", "アンドゥ用ファイルを読み込む(&U)", Qt::Key_F8, false, true},
      {"UndoHistoryLoad", "実行(&R)", "以前のアンドゥファイルを読み込む(&P)...", {}, false, true},
      {"NextProblem", "実行(&R)", "次の問題行へ(&N)", Qt::Key_F3, false, true},
      {"ConfigAfterQuitJustChange", "設定(&O)", "エディタ終了後、直ちに変更開始する(&E)", {}, true, true},
      {"ConfigNoDirEdit", "設定(&O)", "フォルダパスも変更の対象とする(&F)", Qt::Key_F10, true, true},
      {"ConfigExRunQuit", "設定(&O)", "変更後にプログラムを終了する(&G)", Qt::Key_F11, true, true},
      {"ConfigQuitEditorQuit", "設定(&O)", "終了時に、起動したエディタも終了させる(&H)", {}, true, true},
      {"ConfigNotExtension", "設定(&O)", "拡張子を変更の対象にしない(&I)", {}, true, true},
      {"ConfigInDirectory", "設定(&O)", "渡されたフォルダは中身を対象とする(&G)", {}, true, true},
      {"OrderSafeRename", "設定(&O)", "入れ替え・連鎖も変更する (一時的な名前を使う)", {}, true, true},
      {"ConfigConfilmNameEdit", "確認(&C)", "ファイル名を変更する前に確認しない(&A)", {}, true, true},
      {"ConfigConfilmRunQuitError", "確認(&C)", "自動終了時、エラーが有ったら終了しない(&B)", {}, true, true},
  };
  for (const auto& c : cases) {
    QAction* item = window->action(c.name);
    ASSERT_NE(item, nullptr) << c.name;
    EXPECT_EQ(item->text(), c.caption) << c.name;
    EXPECT_EQ(item->shortcut(), c.shortcut) << c.name;
    EXPECT_EQ(item->isCheckable(), c.checkable) << c.name;
    EXPECT_FALSE(item->isChecked()) << c.name;
    EXPECT_EQ(item->isVisible(), c.visible) << c.name;
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr) << c.name;
    EXPECT_EQ(menu->title(), c.menu) << c.name;
  }
  auto* confirm = window->findChild<QMenu*>("ConfigConfilm");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(qobject_cast<QMenu*>(confirm->parent())->title(), "設定(&O)");
}

// The function keys work wherever the user is: on a cell of the grid (whose editor the click
// opens) and in the editor path box, reached from there by its label's Alt+A.
TEST_F(MainWindowTest, FunctionKeysWorkFromTheGridAndTheEditorPathBox) {
  start();
  struct Place {
    const char* name;
    std::function<::testing::AssertionResult()> reach;
  };
  const Place places[] = {
      {"a cell of the grid", [this] { return clickCell(0, 1); }},
      {"the editor path box",
       [this] {
         press(Qt::ALT | Qt::Key_A);
         return focusIsInEditorPathBox();
       }},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    ASSERT_TRUE(place.reach());
    errors.clear();
    questions.clear();
    const bool noDirEdit = session->window().option(Option::ConfigNoDirEdit);
    const bool exRunQuit = session->window().option(Option::ConfigExRunQuit);
    press(Qt::Key_F10);
    press(Qt::Key_F11);
    EXPECT_NE(session->window().option(Option::ConfigNoDirEdit), noDirEdit);
    EXPECT_NE(session->window().option(Option::ConfigExRunQuit), exRunQuit);
    answers = {false};
    press(Qt::Key_F5);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "ファイル名更新確認|ファイル名を一括更新します。よろしいですか?");
    EXPECT_EQ(window->statusText(), "処理中断 ( ファイル名更新確認に対する、ユーザによる中断 )");
    press(Qt::Key_F7);  // no edit file yet
    press(Qt::Key_F8);  // no undo files yet
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("ファイルの操作に失敗しました (", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], "Undoファイルはまだありません (ファイル名を変更すると作られます)");
    EXPECT_FALSE(window->menuBar()->activeAction()) << "F10 must not open the menu bar";
  }
}

QMimeData* fileUris(const std::vector<std::string>& paths) {
  auto* mime = new QMimeData;
  QByteArray list;
  for (const auto& path : paths) list += QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded() + "\r\n";
  mime->setData("text/uri-list", list);
  return mime;
}

void dropOn(QWidget* target, const std::vector<std::string>& paths) {
  std::unique_ptr<QMimeData> mime(fileUris(paths));
  const QPointF where(target->width() / 2.0, target->height() / 2.0);
  QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(where, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  EXPECT_TRUE(drop.isAccepted());
}

TEST_F(MainWindowTest, FilesDroppedAnywhereStartACycleAndPasteNothing) {
  const std::string editor = writeEditor("editor.sh", "exit 0");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\n");
  folder.write("a.txt", "");
  folder.write("名前 b.txt", "");
  // The cell editor that a click on a cell opens, or else F2.
  auto openCellEditor = [&]() -> QWidget* {
    settle();
    EXPECT_TRUE(clickCell(0, 1));
    if (QApplication::focusWidget() == window->grid()) press(Qt::Key_F2);
    auto* cellEditor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return cellEditor != nullptr && window->grid()->isAncestorOf(cellEditor) ? cellEditor : nullptr;
  };
  ASSERT_NE(openCellEditor(), nullptr);

  const std::vector<std::string> targets{"grid", "cell editor", "editor path box", "option group", "status line"};
  for (const std::string& name : targets) {
    session->entries().setRowCount(2);
    session->entries().setCell(FILE_NAME, 1, "");
    QWidget* target = name == "grid"              ? window->grid()->viewport()
                      : name == "cell editor"     ? openCellEditor()
                      : name == "editor path box" ? static_cast<QWidget*>(window->editorPathBox()->lineEdit())
                      : name == "option group"    ? static_cast<QWidget*>(window->optionGroup())
                                                  : static_cast<QWidget*>(window->statusLine());
    ASSERT_NE(target, nullptr) << name;
    QPointer<QLineEdit> textField = qobject_cast<QLineEdit*>(target);
    const QString textBefore = textField ? textField->text() : QString();
    dropOn(target, {folder / "a.txt", folder / "名前 b.txt"});
    if (textField) {
      EXPECT_EQ(textField->text(), textBefore) << name << ": the URIs were pasted";
    }
    ASSERT_TRUE(settleUntil([&] { return window->statusText() == "エディタからデータを受け取りました"; }))
        << name << ": " << window->statusText().toStdString();
    EXPECT_EQ(session->entries().rowCount(), 3) << name;
    EXPECT_EQ(session->entries().cell(FILE_NAME, 2), "名前 b.txt") << name;
    EXPECT_EQ(session->entries().cell(FILE_NAME_AFTER, 2), "名前 b.txt") << name;
    session->window().setStatusText("");
  }
  EXPECT_TRUE(errors.empty());
}

// The numbers the grid's row header shows, top to bottom.
QStringList shownRowNumbers(QTableView* grid) {
  QStringList numbers;
  for (int section = 0; section < grid->verticalHeader()->count(); ++section) {
    numbers << grid->model()->headerData(section, Qt::Vertical, Qt::DisplayRole).toString();
  }
  return numbers;
}

// A drop whose empty folder adds no row, the edit read back and the run after it, and an
// undo load of fewer rows: each time every row shown is numbered from 1 in its place.

// A long step sets a status text per item (the rename run's counter): each is painted, and none
// lays the window out anew, which would cost the step more than its moves. (Without that, each
// text lays out the window once.)
TEST_F(MainWindowTest, ANewStatusTextRepaintsTheLineAndLaysOutNothing) {
  start();
  const EventWatcher layouts(window.get(), QEvent::LayoutRequest);
  // The window lays itself out once as it comes up; the texts come after that.
  static_cast<void>(QTest::qWaitFor([&] { return layouts.count > 0; }, 5000));
  settle();
  const int before = layouts.count;
  const EventWatcher paints(window->statusLine(), QEvent::Paint);
  for (int i = 1; i <= 30; ++i) {
    window->setStatusText("ファイル名変更中... ( " + std::to_string(i * 1000) + " )");
    QTest::qWait(20);
  }
  EXPECT_GT(paints.count, 0) << "the status line was never painted";
  EXPECT_EQ(window->statusLine()->text(), "ファイル名変更中... ( 30000 )");
  EXPECT_EQ(layouts.count - before, 0) << "a new status text laid out the window";
}

TEST_F(MainWindowTest, EveryShownRowIsNumberedInItsPlace) {
  const std::string editor = writeEditor("editor.sh", "sed -i 's/a\\r$/a_x\\r/' \"$1\"");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor +
        "\"\nAfterQuitJustChange=1\nConfilmNameEdit=1\nInDirectory=1\n");
  folder.makeFolder("files");
  folder.makeFolder("empty");
  for (const char* name : {"files/a", "files/b", "files/c", "one.txt"}) folder.write(name, name);
  QTableView* grid = window->grid();
  settle();
  EXPECT_EQ(shownRowNumbers(grid), QStringList{"1"});

  dropOn(grid->viewport(), {folder / "one.txt", folder / "empty", folder / "files"});
  ASSERT_TRUE(settleUntil([&] { return folder.exists("files/a_x"); })) << window->statusText().toStdString();
  settle();
  EXPECT_EQ(session->entries().rowCount(), 5);
  EXPECT_EQ(shownRowNumbers(grid), (QStringList{"1", "2", "3", "4"}));
  EXPECT_EQ(grid->model()->data(grid->model()->index(0, 1), Qt::DisplayRole).toString(), "one.txt");

  ASSERT_TRUE(clickCell(0, 1));
  press(Qt::Key_F8);
  settle();
  EXPECT_EQ(shownRowNumbers(grid), QStringList{"1"});
  EXPECT_EQ(grid->model()->data(grid->model()->index(0, 1), Qt::DisplayRole).toString(), "a_x");
  EXPECT_TRUE(errors.empty());
}

// The user drops many files and, while the status line says they load, presses F8 and F5:
// neither runs before the steps that load the list and write and read back the edit file are
// over, so that none works on a half-done list. The File menu's exit, chosen while a second
// drop loads, closes the window at once.
TEST_F(MainWindowTest, CommandsWaitForARunningStepButExitsDoNot) {
  const std::string editor = writeEditor("editor.sh", "exit 0");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\n");
  // Enough files that the steps handle events several times on the way.
  folder.makeFolder("files");
  std::vector<std::string> paths;
  for (int i = 0; i < 3000; ++i) {
    folder.write("files/" + std::to_string(i), "");
    paths.push_back(folder / ("files/" + std::to_string(i)));
  }
  ASSERT_TRUE(clickCell(0, 1));
  auto loading = [this] { return window->statusText().startsWith("ドロップされたファイルを読み込み中..."); };
  auto inStep = [this] { return session->workspace().stepsRunning > 0; };

  // The user's keys, at the first time the window handles events while the files load. A
  // command that runs shows its box: F8's error with no step running, F5's question inside its
  // own run's step only.
  bool pressed = false;
  bool heldBack = false;
  int ranInStep = 0;
  onError = [&] { ranInStep += inStep() ? 1 : 0; };
  onQuestion = [&] { ranInStep += session->workspace().stepsRunning > 1 ? 1 : 0; };
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, window.get(), [&] {
    if (!pressed && loading()) {
      pressed = true;
      EXPECT_TRUE(inStep());
      EXPECT_TRUE(focusIsInGrid());
      answers = {false};
      press(Qt::Key_F8);
      press(Qt::Key_F5);
      heldBack = errors.empty() && questions.empty();
    }
  });
  user.start(0);
  dropOn(window->grid()->viewport(), paths);
  ASSERT_TRUE(settleUntil([&] { return errors.size() == 1 && questions.size() == 1; }))
      << "errors " << errors.size() << ", questions " << questions.size();
  user.stop();
  ASSERT_TRUE(pressed) << "the window handled no events while the files loaded";
  EXPECT_TRUE(heldBack) << "a command ran at once, during the load";
  EXPECT_EQ(ranInStep, 0) << "a command ran during another step";
  onError = nullptr;
  onQuestion = nullptr;
  EXPECT_EQ(errors[0], "Undoファイルはまだありません (ファイル名を変更すると作られます)");  // F8 before any run
  EXPECT_EQ(session->entries().rowCount(), 3001);

  bool chosen = false;
  bool closedInStep = false;
  QObject::disconnect(&user, nullptr, nullptr, nullptr);
  QObject::connect(&user, &QTimer::timeout, window.get(), [&] {
    if (chosen || !loading()) return;
    chosen = true;
    EXPECT_TRUE(focusIsInGrid());
    // ファイル(&F), then 設定を保存せずに終了(&Y).
    chooseFromMenu(QApplication::focusWidget(), Qt::Key_F, Qt::Key_Y);
    closedInStep = window->isClosed() && inStep();
  });
  user.start(0);
  dropOn(window->grid()->viewport(), paths);
  // The drop's cycle goes on to its end after the close.
  ASSERT_TRUE(settleUntil([&] { return chosen && !inStep(); }));
  user.stop();
  EXPECT_TRUE(closedInStep) << "the exit waited for the load";
  EXPECT_TRUE(window->isClosed());
}

TEST_F(MainWindowTest, ACellEditedInTheGridIsWhatTheRenameRunUses) {
  const std::string editor = writeEditor("editor.sh", "exit 0");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\nConfilmNameEdit=1\n");
  folder.write("old.txt", "content");
  session->runCommandLineCycle({folder / "old.txt"});
  settle();
  QAbstractItemModel* model = window->grid()->model();
  ASSERT_TRUE(typeIntoCell(0, 3, "edited in the grid.txt"));
  press(Qt::Key_F5);
  EXPECT_EQ(folder.read("edited in the grid.txt"), "content");
  EXPECT_FALSE(folder.exists("old.txt"));
  settle();
  EXPECT_EQ(model->data(model->index(0, 4), Qt::DisplayRole).toString(), "  ○");
}

TEST_F(MainWindowTest, RunThenUndoRestoresEveryName) {
  const std::string editor = writeEditor("editor.sh", "sed -i 's/\\r$/_x\\r/' \"$1\"");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor +
        "\"\nAfterQuitJustChange=1\nConfilmNameEdit=1\nInDirectory=1\n");
  folder.makeFolder("files");
  for (const char* name : {"a", "b b", "-c", "日本"}) folder.write(std::string("files/") + name, name);
  session->runCommandLineCycle({folder / "files"});
  for (const char* name : {"a", "b b", "-c", "日本"}) {
    EXPECT_EQ(folder.read(std::string("files/") + name + "_x"), name);
  }
  ASSERT_TRUE(clickCell(0, 1));
  press(Qt::Key_F8);
  press(Qt::Key_F5);
  for (const char* name : {"a", "b b", "-c", "日本"}) {
    EXPECT_EQ(folder.read(std::string("files/") + name), name);
    EXPECT_FALSE(folder.exists(std::string("files/") + name + "_x"));
  }
  EXPECT_TRUE(errors.empty());
}

// Three runs (a to a2, b to b2, c to c2) keep the first two records in the history; the user
// opens the history item, moves to the older record, takes it with Enter and runs it.
TEST_F(MainWindowTest, TheHistoryItemLoadsTheChosenKeptRecord) {
  const std::string editor = writeEditor("editor.sh", "exit 0");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\nConfilmNameEdit=1\n");
  folder.makeFolder("files");
  QAbstractItemModel* model = window->grid()->model();
  for (const char* name : {"a", "b", "c"}) {
    folder.write(std::string("files/") + name, name);
    session->runCommandLineCycle({folder / (std::string("files/") + name)});
    settle();
    ASSERT_TRUE(typeIntoCell(0, 3, QString(name) + "2"));
    press(Qt::Key_F5);
    ASSERT_TRUE(folder.exists(std::string("files/") + name + "2"));
  }

  QStringList shown;
  whenModalShows([&shown](QWidget* modal) {
    auto* dialog = qobject_cast<QDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QTreeWidget*>("UndoHistoryList");
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      shown << list->topLevelItem(i)->text(1) + "|" + list->topLevelItem(i)->text(2);
    }
    ASSERT_EQ(QApplication::focusWidget(), list) << "the focus is on " << focusName();
    press(Qt::Key_Down);
    press(Qt::Key_Return);
  });
  // 実行(&R), then 以前のアンドゥファイルを読み込む(&P).
  ASSERT_TRUE(clickCell(0, 1));
  chooseFromMenu(QApplication::focusWidget(), Qt::Key_R, Qt::Key_P);
  ASSERT_TRUE(settleUntil([] { return QApplication::activeModalWidget() == nullptr; }));
  EXPECT_EQ(shown, (QStringList{"1|b", "1|a"}));  // newest first: moves and first names
  EXPECT_EQ(model->data(model->index(0, 1), Qt::DisplayRole).toString(), "a2");
  EXPECT_EQ(model->data(model->index(0, 3), Qt::DisplayRole).toString(), "a");
  ASSERT_TRUE(clickCell(0, 1));
  press(Qt::Key_F5);
  EXPECT_EQ(folder.read("files/a"), "a") << window->statusText().toStdString();
  EXPECT_FALSE(folder.exists("files/a2"));
  EXPECT_TRUE(folder.exists("files/b2"));
  EXPECT_TRUE(errors.empty());
}

// The user ticks an option in the menu, then closes the window: the close box and the File
// menu's Quit save the settings while the run-state is normal, Quit without saving never.
TEST_F(MainWindowTest, TheCloseHandlingSavesOnlyInTheNormalState) {
  const std::string editor = writeEditor("editor.sh", "exit 0");
  struct Case {
    const char* name;
    std::function<void()> close;
    bool saved;
  };
  const Case cases[] = {
      {"close box", [this] { clickCloseBox(); }, true},
      {"close box after F7", [this] {
         press(Qt::Key_F7);
         clickCloseBox();
       }, false},
      {"終了(&X) after F7", [this] {
         press(Qt::Key_F7);
         chooseFromMenu(QApplication::focusWidget(), Qt::Key_F, Qt::Key_X);
       }, true},
      {"設定を保存せずに終了(&Y)", [this] { chooseFromMenu(QApplication::focusWidget(), Qt::Key_F, Qt::Key_Y); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string original = "[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\nNoDirEdit=0\n";
    start(original);
    folder.write("~tmp.txt", "");
    ASSERT_TRUE(clickCell(0, 1));
    // 設定(&O), then フォルダパスも変更の対象とする(&F).
    chooseFromMenu(QApplication::focusWidget(), Qt::Key_O, Qt::Key_F);
    ASSERT_TRUE(session->window().option(Option::ConfigNoDirEdit));
    ASSERT_TRUE(focusIsInGrid());
    c.close();
    EXPECT_TRUE(window->isClosed()) << c.name;
    EXPECT_EQ(session->runState(), rsClosing) << c.name;
    const bool saved = settingsText() != original;
    EXPECT_EQ(saved, c.saved) << c.name;
    if (c.saved) {
      EXPECT_NE(settingsText().find("NoDirEdit=1"), std::string::npos) << c.name;
    }
  }
}

TEST_F(MainWindowTest, ASaveErrorKeepsTheWindowOpenUntilExitWithoutSaving) {
  start();
  // A settings file whose folder is a regular file cannot be written, not even by root.
  folder.write("not a folder", "");
  openWindow(MainWindow::Files{folder / "not a folder/tavisto.ini", {"e"}, folder.path()});
  clickCloseBox();
  EXPECT_FALSE(window->isClosed());
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], (folder / "not a folder/tavisto.ini") + " に書き込めません");
  EXPECT_EQ(session->runState(), rsNormal);
  ASSERT_TRUE(clickCell(0, 1));
  chooseFromMenu(QApplication::focusWidget(), Qt::Key_F, Qt::Key_Y);
  EXPECT_TRUE(window->isClosed());
}

TEST_F(MainWindowTest, SettingsAreAppliedAndCollected) {
  start(
      "; my notes\n[Form]\nMain_Left=40\nMain_Top=30\nMain_Width=700\nMain_Height=500\n"
      "STG_ColWidths_ROW_COUNT=44\nSTG_ColWidths_DIR_PATH=150\nSTG_ColWidths_FILE_NAME=120\n"
      "STG_ColWidths_DIR_PATH_AFTER=90\nSTG_ColWidths_FILE_NAME_AFTER=80\nSTG_ColWidths_EDIT_STATE=70\n"
      "SPL_Main_Horizontal=300\n[BasicSetting]\nEditor_ItemCount=4\nEditorPath_Item0=\"vi\"\n"
      "EditorPath_Item1=\"\"kate --block\"\"\nInDirectory=1\nConfilmRunQuitError=5\n");
  EXPECT_EQ(window->grid()->verticalHeader()->width(), 44);
  EXPECT_EQ(window->grid()->columnWidth(0), 150);
  EXPECT_EQ(window->grid()->columnWidth(4), 70);
  EXPECT_EQ(window->splitter()->sizes().value(0), 300);
  EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(40, 30));
  EXPECT_EQ(window->frameGeometry().size(), QSize(700, 500));
  EXPECT_TRUE(session->window().option(Option::ConfigInDirectory));
  EXPECT_TRUE(session->window().option(Option::ConfigConfilmRunQuitError));
  EXPECT_FALSE(session->window().option(Option::ConfigNoDirEdit));
  EXPECT_EQ(window->editorPathBox()->currentText(), "vi");
  EXPECT_EQ(window->editorPathBox()->itemText(1), "\"kate --block\"");

  // The user drags the right edge of the name column's title 13 pixels to the right.
  QHeaderView* header = window->grid()->horizontalHeader();
  const QPoint edge(header->sectionViewportPosition(1) + header->sectionSize(1) - 1, header->height() / 2);
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
  QTest::mouseMove(header->viewport(), edge + QPoint(13, 0));
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(13, 0));
  ASSERT_EQ(window->grid()->columnWidth(1), 133);
  ASSERT_TRUE(clickCell(0, 1));
  chooseFromMenu(QApplication::focusWidget(), Qt::Key_F, Qt::Key_X);
  ASSERT_TRUE(window->isClosed());
  const std::string saved = settingsText();
  EXPECT_EQ(saved.rfind("; my notes\n", 0), 0u);
  for (const char* line : {"Editor_ItemCount=4", "EditorPath_Item1=\"\"kate --block\"\"", "InDirectory=1",
                           "ConfilmRunQuitError=1", "Main_Left=40", "Main_Width=700", "STG_ColWidths_ROW_COUNT=44",
                           "STG_ColWidths_FILE_NAME=133", "SPL_Main_Horizontal=300"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;
  }
  EXPECT_EQ(saved.find("WindowState"), std::string::npos);
}

TEST_F(MainWindowTest, AMaximisedWindowSavesItsNormalBounds) {
  start("[Form]\nWindowState=1\nMain_Left=50\nMain_Top=60\nMain_Width=600\nMain_Height=450\n");
  EXPECT_TRUE(window->isMaximized());
  ASSERT_TRUE(clickCell(0, 1));
  chooseFromMenu(QApplication::focusWidget(), Qt::Key_F, Qt::Key_X);
  ASSERT_TRUE(window->isClosed());
  const std::string saved = settingsText();
  const auto form = saved.find("[Form]\r\nWindowState=1\r\n");
  EXPECT_NE(form, std::string::npos) << saved;
  for (const char* line : {"Main_Left=50", "Main_Top=60", "Main_Width=600", "Main_Height=450"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;
  }
}

TEST_F(MainWindowTest, PickingAnEditorBringsItToTheTopOfTheHistory) {
  start("[BasicSetting]\nEditor_ItemCount=3\nEditorPath_Item0=\"one\"\nEditorPath_Item1=\"two\"\nEditorPath_Item2=\"three\"\n");
  // The user reaches the box by its label's Alt+A, opens its list with Alt+Down and takes
  // the third line.
  QComboBox* box = window->editorPathBox();
  ASSERT_TRUE(clickCell(0, 1));
  press(Qt::ALT | Qt::Key_A);
  ASSERT_TRUE(focusIsInEditorPathBox());
  press(Qt::ALT | Qt::Key_Down);
  ASSERT_TRUE(settleUntil([] { return QApplication::activePopupWidget() != nullptr; })) << "no list opened";
  ASSERT_TRUE(QApplication::activePopupWidget()->isAncestorOf(QApplication::focusWidget())) << "the focus is on " << focusName();
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  press(Qt::Key_Return);
  ASSERT_TRUE(settleUntil([] { return QApplication::activePopupWidget() == nullptr; })) << "the list stayed open";
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->itemText(0), "three");
  EXPECT_EQ(box->itemText(1), "one");
  EXPECT_EQ(box->itemText(2), "two");
  EXPECT_EQ(box->currentText(), "three");
}

// An editor typed into the box and left with Tab or a click elsewhere joins the history, as
// a user does it: keys to the widget that has the focus, the focus moved by Qt.
TEST_F(MainWindowTest, AnEditorTypedAndLeftJoinsTheHistory) {
  start("[BasicSetting]\nEditor_ItemCount=3\nEditorPath_Item0=\"one\"\nEditorPath_Item1=\"two\"\n");
  QComboBox* box = window->editorPathBox();
  struct Case {
    const char* name;
    const char* typed;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"Tab", "typed with tab", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
      {"a click on the grid", "typed then clicked away",
       [this] { QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 10)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(settleUntil([&] { return QApplication::focusWidget() == box->lineEdit() || QApplication::focusWidget() == box; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), c.typed);
    EXPECT_EQ(box->currentText(), c.typed);
    c.leave();
    ASSERT_TRUE(settleUntil([&] { return !box->hasFocus(); }));
    EXPECT_EQ(box->itemText(0), c.typed);
    EXPECT_EQ(box->currentText(), c.typed);
  }
  EXPECT_EQ(box->itemText(1), "typed with tab");
  EXPECT_EQ(box->itemText(2), "one");
}

}  // namespace
}  // namespace tavisto
