#include <QAbstractItemModel>
#include <QBrush>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/testing/window_fixture.h"
#include "platform/system_error.h"

namespace tavisto {
namespace {

class RenameCheckWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  // Five files renamed by the editor: a swap (a, b), a name that exists (c), one that will
  // move (d) and one left as it is (e).
  void startWithAProblemList() {
    const std::string editor =
        writeEditor("editor.sh", "sed -i -e '1s/^a/b/' -e '2s/^b/a/' -e '3s/^c/taken/' -e '4s/^d/d_new/' \"$1\"");
    start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\n");
    folder.makeFolder("files");
    for (const char* name : {"a", "b", "c", "d", "e", "taken"}) folder.write(std::string("files/") + name, name);
    std::vector<std::string> paths;
    for (const char* name : {"a", "b", "c", "d", "e"}) paths.push_back(folder / (std::string("files/") + name));
    session->runCommandLineCycle(paths);
  }
  QString summary() const { return window->checkSummary()->text(); }
  QVariant note(int row, int column, int role) const {
    const QAbstractItemModel* model = window->grid()->model();
    return model->data(model->index(row - 1, column), role);
  }
  // Clicks the cell of a list row as the user does.
  ::testing::AssertionResult clickListCell(int row, int column) { return clickCell(row - 1, column); }

  static constexpr int kNameAfter = 3;
  static constexpr int kMark = 4;
};

TEST_F(RenameCheckWindowTest, EveryRowThatWillFailIsTintedAndSaysWhyBeforeTheRun) {
  startWithAProblemList();
  ASSERT_TRUE(settleUntil([&] { return summary() == "変更予定=1 問題=3 変更無し=1"; })) << summary().toStdString();
  for (int row : {1, 2}) {
    EXPECT_TRUE(note(row, kNameAfter, Qt::BackgroundRole).value<QBrush>().color().isValid());
    EXPECT_EQ(note(row, kNameAfter, Qt::ToolTipRole).toString(), "入れ替え・循環になっています (行の順では変更できません)");
  }
  EXPECT_EQ(note(3, kNameAfter, Qt::ToolTipRole).toString(), "既に存在するファイル名です");
  EXPECT_EQ(note(3, kNameAfter - 1, Qt::ToolTipRole).toString(), "既に存在するファイル名です") << "both after-cells";
  EXPECT_NE(note(3, kNameAfter, Qt::BackgroundRole), note(1, kNameAfter, Qt::BackgroundRole)) << "a tint per kind";
  EXPECT_FALSE(note(4, kNameAfter, Qt::BackgroundRole).isValid());
  EXPECT_EQ(note(4, kNameAfter, Qt::ToolTipRole).toString(), "変更します");
  EXPECT_FALSE(note(5, kNameAfter, Qt::BackgroundRole).isValid());
  EXPECT_FALSE(note(5, kNameAfter, Qt::ToolTipRole).isValid());
  EXPECT_FALSE(note(1, 1, Qt::BackgroundRole).isValid()) << "the old names are not tinted";
}

TEST_F(RenameCheckWindowTest, F3GoesToTheNextProblemRowFromTheTopAgain) {
  startWithAProblemList();
  ASSERT_TRUE(settleUntil([&] { return summary() == "変更予定=1 問題=3 変更無し=1"; }));
  ASSERT_TRUE(clickListCell(4, 1));
  ASSERT_EQ(window->currentEntryRow(), 4);
  std::vector<int> rows;
  for (int i = 0; i < 4; ++i) {
    press(Qt::Key_F3);
    rows.push_back(window->currentEntryRow());
  }
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(window->grid()->currentIndex().column(), 1) << "the column stays";
}

TEST_F(RenameCheckWindowTest, TheConfirmationCountsTheFailuresAndEachFailedMarkSaysWhy) {
  startWithAProblemList();
  ASSERT_TRUE(settleUntil([&] { return summary() == "変更予定=1 問題=3 変更無し=1"; }));
  ASSERT_TRUE(clickListCell(1, kNameAfter));
  press(Qt::Key_F5);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].toStdString(),
            "ファイル名更新確認|ファイル名を一括更新します。よろしいですか?\n\n"
            "このうち 3 件は変更できません (既に存在=1, 重複=0, 入れ替え・循環=2, その他=0)");
  settle();
  EXPECT_EQ(note(3, kMark, Qt::DisplayRole).toString(), "×変更失敗");
  EXPECT_EQ(note(3, kMark, Qt::ToolTipRole).toString().toStdString(), moveErrorText(EEXIST));
  EXPECT_EQ(note(4, kMark, Qt::DisplayRole).toString(), "  ○");
  EXPECT_FALSE(note(4, kMark, Qt::ToolTipRole).isValid());
  EXPECT_EQ(folder.read("files/taken"), "taken");
  // The run's marks tell what happened: the check is dropped until the list changes.
  ASSERT_TRUE(settleUntil([&] { return summary().isEmpty(); }));
  EXPECT_FALSE(note(1, kNameAfter, Qt::BackgroundRole).isValid());

  // The user types a free name into row 3 and leaves the cell: the check comes back and says
  // that row 4's file has moved already.
  ASSERT_TRUE(clickListCell(3, kNameAfter));
  if (focusedCellEditor() == nullptr) press(Qt::Key_F2);
  ASSERT_NE(focusedCellEditor(), nullptr) << "the focus is on " << focusName();
  press(Qt::Key_End);
  QTest::keyClicks(QApplication::focusWidget(), "2");
  press(Qt::Key_Return);
  ASSERT_TRUE(settleUntil([&] { return summary() == "変更予定=1 問題=3 変更無し=1"; })) << summary().toStdString();
  EXPECT_EQ(note(3, kNameAfter, Qt::ToolTipRole).toString(), "変更します");
  EXPECT_EQ(note(4, kNameAfter, Qt::ToolTipRole).toString(), "変更前のファイルがありません");
  EXPECT_EQ(note(3, kMark, Qt::ToolTipRole).toString().toStdString(), moveErrorText(EEXIST)) << "until the mark changes";
}

// A path that names the program's own file, or a folder that holds the program folder, by
// another spelling fails before the run, with its reason, and is counted in the question.
TEST_F(RenameCheckWindowTest, TheProgramsOwnPlacesByAnotherSpellingFailBeforeTheRun) {
  const std::string editor = writeEditor("editor.sh", "sed -i 's/\\r$/_x\\r/' \"$1\"");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\n");
  folder.write("~tmp_old.txt", "");
  folder.write("~tmp_new.txt", "");
  folder.makeFolder("files");
  folder.write("files/a", "a");
  std::filesystem::create_directory_symlink(folder.path(), folder / "files/via");
  session->runCommandLineCycle({folder / "files/via/~tmp_old.txt", folder / "files/via/..", folder / "files/a"});
  ASSERT_TRUE(settleUntil([&] { return summary() == "変更予定=1 問題=2 変更無し=0"; })) << summary().toStdString();
  EXPECT_EQ(note(1, kNameAfter, Qt::ToolTipRole).toString(), "Tavisto自身のファイルです");
  EXPECT_EQ(note(2, kNameAfter, Qt::ToolTipRole).toString(), "Tavistoのプログラムフォルダか、それを含むフォルダです");
  for (int row : {1, 2}) EXPECT_TRUE(note(row, kNameAfter, Qt::BackgroundRole).value<QBrush>().color().isValid());
  EXPECT_FALSE(note(3, kNameAfter, Qt::BackgroundRole).isValid());

  ASSERT_TRUE(clickListCell(3, kNameAfter));
  press(Qt::Key_F5);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].toStdString(),
            "ファイル名更新確認|ファイル名を一括更新します。よろしいですか?\n\n"
            "このうち 2 件は変更できません (既に存在=0, 重複=0, 入れ替え・循環=0, その他=2)");
  settle();
  EXPECT_EQ(note(1, kMark, Qt::ToolTipRole).toString(), "Tavisto自身のファイルです");
  EXPECT_EQ(note(2, kMark, Qt::ToolTipRole).toString(), "Tavistoのプログラムフォルダか、それを含むフォルダです");
  EXPECT_EQ(note(3, kMark, Qt::DisplayRole).toString(), "  ○");
  EXPECT_TRUE(folder.exists("~tmp_old.txt"));
  EXPECT_FALSE(folder.exists("~tmp_old.txt_x"));
  EXPECT_EQ(folder.read("files/a_x"), "a");
}

// F10 changes which folder the new paths use: the check follows at once.
TEST_F(RenameCheckWindowTest, TheFolderOptionChecksAgain) {
  const std::string editor = writeEditor("editor.sh", "exit 0");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\n");
  folder.makeFolder("files");
  folder.write("files/a", "a");
  session->runCommandLineCycle({folder / "files/a"});
  // The user types a new folder that does not exist and a new name into the row.
  ASSERT_TRUE(typeIntoCell(0, kNameAfter - 1, QString::fromStdString(folder / "no such folder/")));
  ASSERT_TRUE(typeIntoCell(0, kNameAfter, "b"));
  ASSERT_EQ(session->entries().cell(DIR_PATH_AFTER, 1), folder / "no such folder/");
  ASSERT_EQ(session->entries().cell(FILE_NAME_AFTER, 1), "b");
  ASSERT_TRUE(settleUntil([&] { return summary() == "変更予定=1 問題=0 変更無し=0"; })) << summary().toStdString();
  ASSERT_TRUE(clickListCell(1, kNameAfter));
  press(Qt::Key_F10);
  ASSERT_TRUE(settleUntil([&] { return summary() == "変更予定=0 問題=1 変更無し=0"; })) << summary().toStdString();
  EXPECT_EQ(note(1, kNameAfter, Qt::ToolTipRole).toString(), "変更後のフォルダがありません");
  press(Qt::Key_F10);
  EXPECT_TRUE(settleUntil([&] { return summary() == "変更予定=1 問題=0 変更無し=0"; }));
}

// A run's marks tell what happened, whichever way the run started: F5, or at once after the
// editor with the window left open. Until the list changes again no check is shown, so no row
// that was just renamed reads as one whose file is missing.
TEST_F(RenameCheckWindowTest, NoCheckOutlivesTheRunAutomaticOrByF5) {
  for (const bool automatic : {true, false}) {
    SCOPED_TRACE(automatic ? "the automatic run" : "F5");
    const std::string editor = writeEditor("editor.sh", "sed -i -e '1s/^a/a2/' \"$1\"");
    start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\nConfilmNameEdit=1\n" +
          (automatic ? "AfterQuitJustChange=1\n" : ""));
    if (folder.exists("files")) std::filesystem::remove_all(folder / "files");
    folder.makeFolder("files");
    folder.write("files/a", "a");
    folder.write("files/b", "b");
    session->runCommandLineCycle({folder / "files/a", folder / "files/b"});
    if (!automatic) {
      ASSERT_TRUE(settleUntil([&] { return summary() == "変更予定=1 問題=0 変更無し=1"; })) << summary().toStdString();
      ASSERT_TRUE(clickListCell(1, kNameAfter));
      press(Qt::Key_F5);
    }
    ASSERT_EQ(folder.read("files/a2"), "a");
    ASSERT_TRUE(settleUntil([&] { return session->checkIsSettled(); }));
    EXPECT_EQ(summary().toStdString(), "");
    EXPECT_FALSE(note(1, kNameAfter, Qt::BackgroundRole).isValid());
    EXPECT_EQ(note(1, kMark, Qt::DisplayRole).toString(), "  ○");
    EXPECT_FALSE(note(1, kMark, Qt::ToolTipRole).isValid());
  }
}

// A name typed into a cell and F5 pressed at once, from the open cell: the question, the
// summary and the tints come from one check of the list with the typed name in it.
TEST_F(RenameCheckWindowTest, TheQuestionAndTheSummaryCountOneCheckOfTheTypedList) {
  const std::string editor = writeEditor("editor.sh", "exit 0");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\n");
  folder.makeFolder("files");
  for (const char* name : {"a", "b", "taken"}) folder.write(std::string("files/") + name, name);
  session->runCommandLineCycle({folder / "files/a", folder / "files/b"});
  ASSERT_TRUE(settleUntil([&] { return summary() == "変更予定=0 問題=0 変更無し=2"; })) << summary().toStdString();

  QString summaryAsked;
  QVariant tintAsked;
  onQuestion = [&] {
    summaryAsked = summary();
    tintAsked = note(1, kNameAfter, Qt::BackgroundRole);
  };
  for (const auto& [typed, answer] : {std::pair{"taken", false}, std::pair{"free", true}}) {
    SCOPED_TRACE(typed);
    questions.clear();
    answers = {answer};
    ASSERT_TRUE(clickListCell(1, kNameAfter));
    if (focusedCellEditor() == nullptr) press(Qt::Key_F2);
    ASSERT_NE(focusedCellEditor(), nullptr) << "the focus is on " << focusName();
    press(Qt::CTRL | Qt::Key_A);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    press(Qt::Key_F5);
    ASSERT_EQ(questions.size(), 1u);
    const bool fails = std::string(typed) == "taken";
    EXPECT_EQ(questions[0].contains("このうち 1 件は変更できません"), fails) << questions[0].toStdString();
    EXPECT_EQ(summaryAsked.toStdString(), fails ? "変更予定=0 問題=1 変更無し=1" : "変更予定=1 問題=0 変更無し=1");
    EXPECT_EQ(tintAsked.isValid(), fails);
  }
  EXPECT_EQ(folder.read("files/free"), "a");
  ASSERT_TRUE(settleUntil([&] { return session->checkIsSettled(); }));
  EXPECT_EQ(summary().toStdString(), "");
}

// A new window holds one blank row, which is no entry: F10 checks nothing there.
TEST_F(RenameCheckWindowTest, AnEmptyWindowShowsNoCheck) {
  start();
  ASSERT_TRUE(clickListCell(1, 1));
  press(Qt::Key_F10);
  ASSERT_TRUE(settleUntil([&] { return session->checkIsSettled(); }));
  EXPECT_EQ(summary().toStdString(), "");
  press(Qt::Key_F10);
  ASSERT_TRUE(settleUntil([&] { return session->checkIsSettled(); }));
  EXPECT_EQ(summary().toStdString(), "");
}

}  // namespace
}  // namespace tavisto
