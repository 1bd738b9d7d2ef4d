#include "app/modal_boxes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "app/testing/window_fixture.h"

namespace tavisto {
namespace {

class ModalBoxesTest : public ::testing::Test, public WindowFixture {};

constexpr const char* kLineCountStop = "処理中断 ( 行数違いに対する、ユーザによる中断 )";

// Two files listed, and an editor that deletes the first line: the read-back warns of the
// line counts; OK would go on to rename (the change starts at once).
TEST_F(ModalBoxesTest, EnterAtTheLineCountWarningCancelsAndOkIsOneTabAway) {
  struct Case {
    const char* name;
    std::vector<Qt::Key> keys;
    bool goesOn;
  };
  const Case cases[] = {
      {"Enter", {Qt::Key_Return}, false},
      {"Esc", {Qt::Key_Escape}, false},
      {"Tab, Enter", {Qt::Key_Tab, Qt::Key_Return}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    realBoxes = true;
    const std::string editor = writeEditor("editor.sh", "sed -i '1d' \"$1\"");
    start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\nAfterQuitJustChange=1\nConfilmNameEdit=1\n");
    folder.write("a.txt", "a");
    folder.write("b.txt", "b");
    QString caption;
    QString defaultButton;
    whenModalShows([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      caption = box->windowTitle();
      defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
      for (Qt::Key key : c.keys) QTest::keyClick(QApplication::focusWidget(), key);
    });
    session->runCommandLineCycle({folder / "a.txt", folder / "b.txt"});
    settle();
    EXPECT_EQ(caption, "行数違い警告");
    EXPECT_EQ(defaultButton, "キャンセル");
    EXPECT_EQ(window->statusText() == kLineCountStop, !c.goesOn) << window->statusText().toStdString();
    // Going on renames a.txt to the only line left, b.txt, which exists: the row fails.
    EXPECT_EQ(window->grid()->model()->index(0, 4).data().toString(), c.goesOn ? "×変更失敗" : "");
    EXPECT_EQ(folder.read("a.txt"), "a");
    EXPECT_EQ(folder.read("b.txt"), "b");
  }
}

TEST_F(ModalBoxesTest, TheRenameConfirmationStillDefaultsToOk) {
  realBoxes = true;
  start();
  QString defaultButton;
  whenModalShows([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
    press(Qt::Key_Escape);
  });
  ASSERT_TRUE(clickCell(0, 1));
  press(Qt::Key_F5);
  EXPECT_EQ(defaultButton, "OK");
  EXPECT_EQ(window->statusText(), "処理中断 ( ファイル名更新確認に対する、ユーザによる中断 )");
}

// Qt's own texts come from its Japanese translation: the standard buttons of the question
// that F5 asks and the file dialog that the browse button opens.
TEST_F(ModalBoxesTest, QtsOwnTextsAreJapanese) {
  realBoxes = true;
  start();
  QStringList buttons;
  whenModalShows([&](QWidget* modal) {
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) buttons << button->text();
    press(Qt::Key_Escape);
  });
  ASSERT_TRUE(clickCell(0, 1));
  press(Qt::Key_F5);
  EXPECT_EQ(window->statusText(), "処理中断 ( ファイル名更新確認に対する、ユーザによる中断 )") << "Escape did not cancel";
  EXPECT_TRUE(buttons.contains("キャンセル")) << buttons.join('|').toStdString();

  QStringList labels;
  whenModalShows([&](QWidget* modal) {
    ASSERT_NE(qobject_cast<QFileDialog*>(modal), nullptr);
    for (QLabel* label : modal->findChildren<QLabel*>()) labels << label->text();
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) labels << button->text();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  activate();
  auto* browse = window->findChild<QPushButton*>("cmdBrowse");
  ASSERT_NE(browse, nullptr);
  QTest::mouseClick(browse, Qt::LeftButton);
  ASSERT_FALSE(labels.isEmpty()) << "the browse button opened no dialog";
  for (const char* english : {"Look in:", "File name:", "Files of type:", "&Open", "Open", "Cancel"}) {
    EXPECT_FALSE(labels.contains(english)) << english << " in " << labels.join('|').toStdString();
  }
  EXPECT_TRUE(labels.contains("ファイル名(&N):")) << labels.join('|').toStdString();
  EXPECT_TRUE(labels.contains("キャンセル")) << labels.join('|').toStdString();
}

// A platform that shows nothing gets no box that nobody could answer: the question goes to
// standard error and takes Cancel, at once.
TEST(ModalBoxesPolicyTest, OnAPlatformThatShowsNothingAQuestionTakesCancelAtOnce) {
  ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
  showModalBoxesOnEveryPlatform(false);
  EXPECT_FALSE(modalBoxesCanBeAnswered());
  testing::internal::CaptureStderr();
  const bool answer = askOkCancelBox(nullptr, "続行しますか?", "行数違い警告", DefaultAnswer::Ok);
  const std::string said = testing::internal::GetCapturedStderr();
  showModalBoxesOnEveryPlatform(true);
  EXPECT_FALSE(answer);
  EXPECT_NE(said.find("行数違い警告"), std::string::npos) << said;
  EXPECT_NE(said.find("続行しますか?"), std::string::npos) << said;
  EXPECT_TRUE(modalBoxesCanBeAnswered());
}

}  // namespace
}  // namespace tavisto
