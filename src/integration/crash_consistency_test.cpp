// The real program killed with SIGKILL in the middle of its rename run: the journal must list
// every move that was done (at most the one in flight missing), no file may be lost or
// doubled, and an undo load and run must bring every journalled file back.
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <set>

#include "core/entry_list.h"
#include "core/rename_run.h"
#include "core/undo_files.h"
#include "core/workspace.h"
#include "platform/real_file_system.h"
#include "testing/recording_user_interface.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

constexpr int kFiles = 5000;

std::vector<std::string> journalLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;  // a line cut short by the kill has no line break and is not counted
}

long long fileSize(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

TEST(CrashConsistencyTest, AKilledRunLeavesAnHonestJournal) {
  std::mt19937 random(20261215);
  int killedDuringTheRun = 0;
  for (int attempt = 0; attempt < 6; ++attempt) {
    TempFolder folder;
    std::filesystem::copy_file(TAVISTO_EXECUTABLE, folder / "tavisto");
    folder.makeFolder("runtime");
    ::chmod((folder / "runtime").c_str(), 0700);
    folder.write("editor.sh", "#!/bin/sh\nsed -i 's/\\r$/_x\\r/' \"$1\"\n");
    std::filesystem::permissions(folder / "editor.sh", std::filesystem::perms::owner_all);
    folder.write("tavisto.ini", "[BasicSetting]\nEditorPath_Item0=\"" + (folder / "editor.sh") +
                                    "\"\nInDirectory=1\nAfterQuitJustChange=1\nExRunQuit=1\nConfilmNameEdit=1\n");
    folder.makeFolder("files");
    for (int i = 0; i < kFiles; ++i) folder.write("files/f" + std::to_string(i), std::to_string(i));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder / "runtime"));
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString(folder / "tavisto"), {QString::fromStdString(folder / "files")});
    ASSERT_TRUE(program.waitForStarted(5000));
    // Kill once the journal has grown past a random point of the run.
    const long long killAt = std::uniform_int_distribution<long long>(1, kFiles * 20)(random);
    const std::string journal = folder / "~tmp_new.txt";
    for (int polls = 0; polls < 200000 && program.state() == QProcess::Running; ++polls) {
      if (fileSize(journal) >= killAt) {
        ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
        ++killedDuringTheRun;
        break;
      }
      QThread::usleep(100);
    }
    program.waitForFinished(20000);

    const auto olds = journalLines(folder.read("~tmp_old.txt"));
    const auto news = journalLines(folder.read("~tmp_new.txt"));
    const std::size_t pairs = std::min(olds.size(), news.size());
    for (std::size_t i = 0; i < pairs; ++i) {
      EXPECT_FALSE(std::filesystem::exists(olds[i])) << olds[i];
      EXPECT_TRUE(std::filesystem::exists(news[i])) << news[i];
    }
    int moved = 0;
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "files/f" + std::to_string(i);
      const bool atOld = folder.exists(name);
      const bool atNew = folder.exists(name + "_x");
      EXPECT_NE(atOld, atNew) << name << (atOld ? " is at both paths" : " is lost");
      if (atNew) {
        ++moved;
        EXPECT_EQ(folder.read(name + "_x"), std::to_string(i));
      }
    }
    EXPECT_LE(moved - static_cast<int>(pairs), 1) << "moves missing from the journal";
    EXPECT_GE(moved, static_cast<int>(pairs));

    // The undo load and run bring every journalled file back.
    EntryList entries;
    RecordingUserInterface ui;
    ui.setOption(Option::ConfigConfilmNameEdit, true);
    RealFileSystem fs;
    Workspace workspace{entries, ui, fs, folder.path()};
    if (pairs > 0) {
      LoadUndoFiles(workspace);
      EXPECT_EQ(ExecuteRename(workspace), 0);
      for (std::size_t i = 0; i < pairs; ++i) EXPECT_TRUE(std::filesystem::exists(olds[i])) << olds[i];
    }
  }
  EXPECT_GE(killedDuringTheRun, 3) << "the runs ended before they could be killed";
}

}  // namespace
}  // namespace tavisto
