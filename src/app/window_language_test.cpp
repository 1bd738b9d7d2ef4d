// The window in each language the program speaks: the menus, the controls and what a rename
// cycle says, in Japanese exactly as written (the C locale) and in English (an English locale).
#include <QAccessible>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/qt_translation.h"
#include "app/testing/japanese_text.h"
#include "app/testing/window_fixture.h"

namespace tavisto {
namespace {

struct UserLocale {
  const char* name;
  QLocale locale;
  bool english;
};

const UserLocale kLocales[] = {
    {"the C locale", QLocale::c(), false},
    {"American English", QLocale(QLocale::English, QLocale::UnitedStates), true},
};

// A text the user meets, in both languages.
struct Bilingual {
  const char* japanese;
  const char* english;
  const char* in(const UserLocale& user) const { return user.english ? english : japanese; }
};

class WindowLanguageTest : public ::testing::Test, public WindowFixture {
 protected:
  // Starts the window with the language installed as the program installs it at its start.
  void startIn(const UserLocale& language, const std::string& settingsText = {}) {
    modelTester.reset();
    window.reset();
    session.reset();
    installTranslations(*QCoreApplication::instance(), language.locale);
    start(settingsText);
  }

  void TearDown() override {
    modelTester.reset();
    window.reset();
    session.reset();
    installTranslations(*QCoreApplication::instance(), QLocale::c());
  }
};

TEST_F(WindowLanguageTest, MenusAndControlsSpeakTheLanguage) {
  struct Item {
    const char* name;  // the object name of a menu or a menu item
    Bilingual text;
  };
  const Item items[] = {
      {"File2", {"ファイル(&F)", "&File"}},
      {"AddFiles", {"ファイルを追加...", "Add files..."}},
      {"AddFolder", {"フォルダを追加...", "Add a folder..."}},
      {"NewNormal", {"新規作成(&N)", "&New"}},
      {"ExitNoSave", {"設定を保存せずに終了(&Y)", "Quit without sa&ving settings"}},
      {"ExitNormal", {"終了(&X)", "Qui&t"}},
      {"Run1", {"実行(&R)", "&Run"}},
      {"NowEditStart", {"変更開始(&E)", "Start r&enaming"}},
      {"GetDataFromEditor", {"エディタからデータを受け取る(&D)", "Take the names from the e&ditor"}},
      {"UndoLoad", {"アンドゥ用ファイルを読み込む(&U)", "Load the &undo files"}},
      {"UndoHistoryLoad", {"以前のアンドゥファイルを読み込む(&P)...", "Load &previous undo files..."}},
      {"NextProblem", {"次の問題行へ(&N)", "Go to the &next problem row"}},
      {"Config1", {"設定(&O)", "&Options"}},
      {"ConfigAfterQuitJustChange", {"エディタ終了後、直ちに変更開始する(&E)", "R&ename as soon as the editor closes"}},
      {"ConfigNoDirEdit", {"フォルダパスも変更の対象とする(&F)", "Edit the &folder paths too"}},
      {"ConfigExRunQuit", {"変更後にプログラムを終了する(&G)", "Quit the pro&gram after renaming"}},
      {"ConfigQuitEditorQuit", {"終了時に、起動したエディタも終了させる(&H)", "Close t&he started editor on quitting"}},
      {"ConfigNotExtension", {"拡張子を変更の対象にしない(&I)", "Do not edit the extens&ions"}},
      {"ConfigInDirectory", {"渡されたフォルダは中身を対象とする(&G)", "List the contents of &given folders"}},
      {"OrderSafeRename", {"入れ替え・連鎖も変更する (一時的な名前を使う)", "Rename swaps and chains too (through temporary names)"}},
      {"ConfigConfilm", {"確認(&C)", "&Confirmation"}},
      {"ConfigConfilmNameEdit", {"ファイル名を変更する前に確認しない(&A)", "Do not &ask before renaming"}},
      {"ConfigConfilmRunQuitError", {"自動終了時、エラーが有ったら終了しない(&B)", "Do not quit automatically after &errors"}},
      {"Help1", {"ヘルプ(&H)", "&Help"}},
      {"About", {"Tavistoについて", "About Tavisto"}},
  };
  const Bilingual columns[] = {{"フォルダパス", "Folder"},
                          {"ファイル名", "Name"},
                          {"(変更後)フォルダパス", "(New) Folder"},
                          {"(変更後)ファイル名", "(New) Name"},
                          {"変更結果", "Result"}};
  const Bilingual startText{"ファイルをドロップしてください。起動したエディタ上で編集し、保存してから終了し、[変更開始(F5)]してください",
                       "Drop files here. Edit the names in the editor that starts, save, close the editor, then choose "
                       "[Start renaming (F5)]"};
  const Bilingual group{"基本的な設定", "Basic settings"};
  const Bilingual browse{"参照(&B)...", "&Browse..."};
  const Bilingual editorLabel{"利用するエディタのフルパス(&A)", "Full p&ath of the editor to use"};
  const Bilingual gridTip{"ここで変更した物も適用されます", "Changes made here are applied too"};
  const Bilingual gridName{"ファイル一覧", "File list"};

  for (const UserLocale& language : kLocales) {
    SCOPED_TRACE(language.name);
    startIn(language);
    for (const Item& item : items) {
      if (auto* menu = window->findChild<QMenu*>(item.name)) {
        EXPECT_EQ(menu->title().toStdString(), item.text.in(language)) << item.name;
      } else if (QAction* action = window->action(item.name)) {
        EXPECT_EQ(action->text().toStdString(), item.text.in(language)) << item.name;
      } else {
        ADD_FAILURE() << "no menu or item " << item.name;
      }
    }
    settle();
    QAbstractItemModel* model = window->grid()->model();
    for (int column = 0; column < 5; ++column) {
      EXPECT_EQ(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
                columns[column].in(language));
    }
    EXPECT_EQ(window->statusText().toStdString(), startText.in(language));
    EXPECT_EQ(window->optionGroup()->title().toStdString(), group.in(language));
    EXPECT_EQ(window->findChild<QPushButton*>("cmdBrowse")->text().toStdString(), browse.in(language));
    EXPECT_EQ(window->findChild<QLabel*>("lblEditerPath")->text().toStdString(), editorLabel.in(language));
    EXPECT_EQ(window->grid()->toolTip().toStdString(), gridTip.in(language));
    // What a screen reader says of the grid, through the accessibility interface it reads.
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(window->grid());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->text(QAccessible::Name).toStdString(), gridName.in(language));
    EXPECT_FALSE(grid->text(QAccessible::Description).isEmpty());
    if (!language.english) continue;
    // Nothing the English window shows is left in Japanese, whatever a later change adds.
    for (const QAction* action : window->findChildren<QAction*>()) {
      EXPECT_FALSE(holdsJapanese(action->text())) << action->text().toStdString();
    }
    for (const QMenu* menu : window->findChildren<QMenu*>()) {
      EXPECT_FALSE(holdsJapanese(menu->title())) << menu->title().toStdString();
    }
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
      EXPECT_FALSE(holdsJapanese(widget->toolTip())) << widget->toolTip().toStdString();
      EXPECT_FALSE(holdsJapanese(widget->accessibleName())) << widget->accessibleName().toStdString();
      EXPECT_FALSE(holdsJapanese(widget->accessibleDescription())) << widget->accessibleDescription().toStdString();
      if (auto* label = qobject_cast<const QLabel*>(widget)) {
        EXPECT_FALSE(holdsJapanese(label->text())) << label->text().toStdString();
      }
      if (auto* button = qobject_cast<const QPushButton*>(widget)) {
        EXPECT_FALSE(holdsJapanese(button->text())) << button->text().toStdString();
      }
    }
  }
}

// A cycle of two files, one of whose new names is taken: the check, the question, the marks,
// the reason of the failure and the run's summary, each in the language; the edit file, the
// undo files and the settings file it leaves are the same bytes in both.
TEST_F(WindowLanguageTest, ARenameCycleSpeaksTheLanguageAndWritesTheSameFiles) {
  const Bilingual taken{"既に存在するファイル名です", "A file of this name already exists"};
  const Bilingual received{"エディタからデータを受け取りました", "Took the names from the editor"};
  const Bilingual check{"変更予定=1 問題=1 変更無し=0", "To rename=1 Problems=1 Unchanged=0"};
  const Bilingual question{
      "ファイル名更新確認|ファイル名を一括更新します。よろしいですか?\n\n"
      "このうち 1 件は変更できません (既に存在=1, 重複=0, 入れ替え・循環=0, その他=0)",
      "Confirm renaming|All the files will be renamed now. Continue?\n\n"
      "Of these, 1 cannot be renamed (already exist=1, duplicates=0, swaps and cycles=0, other=0)"};
  const Bilingual failedMark{"×変更失敗", "× Failed"};
  const Bilingual reason{"変更後の名前のファイルかフォルダが既にあります", "A file or folder of the new name already exists"};
  const Bilingual summary{"処理完了 総数=2  変換エラー=1  成功=1  変更無し=0", "Done  Total=2  Errors=1  Renamed=1  Unchanged=0"};
  const char* written[] = {"~tmp.txt", "~tmp_old.txt", "~tmp_new.txt", "tavisto.ini"};

  std::vector<std::string> firstFiles;
  for (const UserLocale& language : kLocales) {
    SCOPED_TRACE(language.name);
    std::filesystem::remove_all(folder / "files");
    folder.makeFolder("files");
    for (const char* name : {"a.txt", "b.txt", "b.txt_x"}) folder.write(std::string("files/") + name, name);
    const std::string editor = writeEditor("editor.sh", "sed -i 's/\\r$/_x\\r/' \"$1\"");
    startIn(language, "[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\n");
    questions.clear();
    session->runCommandLineCycle({folder / "files/a.txt", folder / "files/b.txt"});
    EXPECT_EQ(window->statusText().toStdString(), received.in(language));
    ASSERT_TRUE(settleUntil([&] { return window->checkSummary()->text().toStdString() == check.in(language); }))
        << window->checkSummary()->text().toStdString();
    QAbstractItemModel* model = window->grid()->model();
    EXPECT_EQ(model->index(1, 3).data(Qt::ToolTipRole).toString().toStdString(), taken.in(language));

    window->grid()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].toStdString(), question.in(language));
    EXPECT_EQ(folder.read("files/a.txt_x"), "a.txt");
    EXPECT_EQ(folder.read("files/b.txt_x"), "b.txt_x");
    settle();
    EXPECT_EQ(model->index(0, 4).data().toString().toStdString(), "  ○");
    EXPECT_EQ(model->index(1, 4).data().toString().toStdString(), failedMark.in(language));
    EXPECT_EQ(model->index(1, 4).data(Qt::ToolTipRole).toString().toStdString(), reason.in(language));
    EXPECT_EQ(window->statusText().toStdString(), summary.in(language));

    // The user quits from the File menu, which saves the settings.
    activate();
    window->grid()->setFocus();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    chooseFromMenu(QApplication::focusWidget(), Qt::Key_F, language.english ? Qt::Key_T : Qt::Key_X);
    EXPECT_TRUE(errors.empty());
    std::vector<std::string> files;
    for (const char* name : written) {
      files.push_back(folder.read(name));
      EXPECT_FALSE(files.back().empty()) << name;
    }
    EXPECT_NE(files[3].find("[Form]"), std::string::npos) << "the settings were not saved";
    if (firstFiles.empty()) {
      firstFiles = files;
      continue;
    }
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(files[i], firstFiles[i]) << written[i];
  }
}

}  // namespace
}  // namespace tavisto
