// The real executable, started as a user would start it: copied into a program folder of its
// own, with a settings file naming a test editor script, on Qt's offscreen platform.
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringDecoder>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/hand_over_message.h"
#include "platform/instance_channel.h"
#include "platform/instance_lock.h"
#include "platform/testing/private_wayland_session.h"
#include "platform/x11_windows.h"
#include "app/testing/program_status.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(TAVISTO_EXECUTABLE, folder / "tavisto");
    folder.makeFolder("runtime");
    ::chmod((folder / "runtime").c_str(), 0700);
    folder.makeFolder("files");
  }

  std::string writeEditor(const std::string& body) {
    folder.write("editor.sh", "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(folder / "editor.sh", std::filesystem::perms::owner_all);
    return folder / "editor.sh";
  }

  void writeSettings(const std::string& editor, const std::string& options) {
    folder.write("tavisto.ini", "[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\n" + options);
  }

  std::unique_ptr<QProcess> start(const QStringList& arguments, const char* platform = "offscreen",
                                  const std::string& workingFolder = "") {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", platform);
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder / "runtime"));
    // The texts as written, whatever the locale the tests run in; a test may choose another.
    environment.insert("LANGUAGE", "ja");
    environment.insert(extraEnvironment);
    if (!extraEnvironment.contains("DISPLAY")) environment.remove("DISPLAY");
    if (QString(platform) == "xcb") environment.insert("DISPLAY", qEnvironmentVariable("TAVISTO_TEST_DISPLAY"));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(QString::fromStdString(folder / workingFolder));
    process->start(QString::fromStdString(folder / "tavisto"), arguments);
    EXPECT_TRUE(process->waitForStarted(5000));
    return process;
  }

  /// Starts the program on files/a, whose editor cannot start where no box can be shown, and
  /// expects it to end with status 1: its standard error, or nothing when it did not end.
  std::optional<std::string> errorsOfAFailedStart() {
    auto program = start({QString::fromStdString(folder / "files/a")});
    const ::testing::AssertionResult ended = endsWithStatus(*program, 1);
    if (program->state() != QProcess::NotRunning) return std::nullopt;
    EXPECT_TRUE(ended);
    return program->readAllStandardError().toStdString();
  }

  /// Clicks the error box of a program started on the X server away, as the user does, again
  /// while the program runs (a request that comes as the box is being shown can be lost).
  /// Succeeds once a box came up and the program ended; else the failure says which did not
  /// happen, and what the program wrote on standard error.
  static ::testing::AssertionResult closeErrorBox(QProcess& program) {
    const QByteArray display = qgetenv("TAVISTO_TEST_DISPLAY");
    const QString pid = QString::number(program.processId());
    QProcessEnvironment withDisplay = QProcessEnvironment::systemEnvironment();
    withDisplay.insert("DISPLAY", QString::fromLatin1(display));
    auto xdotool = [&](const QStringList& arguments) {
      QProcess tool;
      tool.setProcessEnvironment(withDisplay);
      tool.start("xdotool", arguments);
      tool.waitForFinished(5000);
      return QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    auto findBox = [&] {
      for (const QString& window : xdotool({"search", "--onlyvisible", "--pid", pid, "Tavisto"})) {
        if (xdotool({"getwindowname", window}).value(0) == "Tavisto") return window;
      }
      return QString();
    };
    bool clicked = false;
    // A start under the sanitizers on a loaded machine takes seconds before its box shows.
    for (QDeadlineTimer deadline(30000); !deadline.hasExpired();) {
      const QString box = findBox();
      if (box.isEmpty()) {
        if (program.waitForFinished(100)) break;
        continue;
      }
      // The user's click is a close request to the box.
      qputenv("DISPLAY", display);
      requestWindowClose(box.toUInt(), static_cast<int>(program.processId()));
      qunsetenv("DISPLAY");
      clicked = true;
      // The box's end is the program's: its end, not the box's absence (which a search can miss
      // while other windows come and go), tells that the click was taken.
      if (program.waitForFinished(2000)) break;
    }
    if (clicked && program.state() == QProcess::NotRunning) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (clicked ? "the program did not end on its error box's close"
                                                     : "no error box came up")
                                         << "; the program's standard error:\n" << unreadStandardError(program);
  }

  /// Waits until the program has written text to its standard error; all it wrote.
  static std::string waitForError(QProcess& program, const std::string& text, int milliseconds) {
    std::string errors;
    for (QDeadlineTimer deadline(milliseconds); errors.find(text) == std::string::npos && !deadline.hasExpired();) {
      program.waitForReadyRead(100);
      errors += program.readAllStandardError().toStdString();
    }
    return errors;
  }

  /// Waits until the program listens for later starts in the guard folder (relative to the
  /// test's folder).
  bool waitForListener(QProcess& program, const std::string& guardFolder = "runtime") {
    const std::string socket = folder / (guardFolder + "/" + InstanceChannel::kSocketName);
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::msleep(20)) {
      struct stat info;
      if (::lstat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return true;
      if (program.state() != QProcess::Running) return false;
    }
    return false;
  }

  /// Waits until the program holds the lock of its program folder, the last guard a start
  /// takes, as /proc/locks tells without touching the lock.
  bool waitForGuards(QProcess& program) {
    const std::string lock = folder / InstanceLock::kProgramFolderLockName;
    const std::string pid = std::to_string(program.processId());
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::msleep(20)) {
      if (program.state() != QProcess::Running) return false;
      struct stat info;
      if (::stat(lock.c_str(), &info) != 0) continue;
      const std::string inode = ":" + std::to_string(info.st_ino);
      std::ifstream locks("/proc/locks");
      // "1: FLOCK  ADVISORY  WRITE 4242 fe:01:1234 0 EOF": the holder, then device and inode.
      for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, holder, where;
        fields >> number >> kind >> mode >> access >> holder >> where;
        if (kind == "FLOCK" && holder == pid && where.size() > inode.size() &&
            where.compare(where.size() - inode.size(), inode.size(), inode) == 0) {
          return true;
        }
      }
    }
    return false;
  }

  /// Sends the bytes to the program's socket as another program of the user could, ending
  /// the message unless keepOpen; the answer in hex, empty when the program closed without one.
  std::string sendRaw(const std::string& bytes, bool keepOpen) {
    const char* script =
        "import socket, sys\n"
        "s = socket.socket(socket.AF_UNIX)\n"
        "s.connect(sys.argv[1])\n"
        "try:\n"
        "    s.sendall(sys.stdin.buffer.read())\n"
        "    if sys.argv[2] == 'end': s.shutdown(socket.SHUT_WR)\n"
        "    s.settimeout(10)\n"
        "    print(s.recv(1).hex())\n"
        "except OSError:\n"
        "    print('')\n";
    QProcess sender;
    sender.start("python3", {"-c", script, QString::fromStdString(folder / "runtime/" + InstanceChannel::kSocketName),
                             keepOpen ? "open" : "end"});
    if (!sender.waitForStarted(5000)) return "(no python3)";
    sender.write(bytes.data(), static_cast<qint64>(bytes.size()));
    sender.closeWriteChannel();
    if (!sender.waitForFinished(15000)) return "(the sender hangs)";
    return sender.readAllStandardOutput().trimmed().toStdString();
  }

  /// Whether the X server that ./test starts is there; a copy that must stay up (to take
  /// later starts' paths) runs on it, as a copy that nobody sees ends after its own cycle.
  static bool haveTestDisplay() { return !qgetenv("TAVISTO_TEST_DISPLAY").isEmpty(); }

  TempFolder folder;
  QProcessEnvironment extraEnvironment;  // set for the programs started after
};

constexpr const char* kNeedsTheTestDisplay = "needs the X server that ./test starts (TAVISTO_TEST_DISPLAY)";

const char* kAppendX = "sed -i 's/\\r$/_x\\r/' \"$1\"";

TEST_F(ProgramTest, TheAutomaticRunRenamesJournalsSavesAndEnds) {
  writeSettings(writeEditor(kAppendX), "AfterQuitJustChange=1\nExRunQuit=1\nConfilmNameEdit=1\nInDirectory=1\n");
  for (const char* name : {"a.txt", "b b", "--help", "-x"}) folder.write(std::string("files/") + name, name);
  auto program = start({QString::fromStdString(folder / "files")});
  ASSERT_TRUE(endsWithStatus(*program, 0));
  for (const char* name : {"a.txt", "b b", "--help", "-x"}) {
    EXPECT_EQ(folder.read(std::string("files/") + name + "_x"), name) << name;
  }
  const std::string oldLines = folder.read("~tmp_old.txt");
  const std::string newLines = folder.read("~tmp_new.txt");
  EXPECT_NE(oldLines.find(folder / "files/--help\r\n"), std::string::npos) << oldLines;
  EXPECT_NE(newLines.find(folder / "files/--help_x\r\n"), std::string::npos) << newLines;
  EXPECT_NE(folder.read("tavisto.ini").find("[Form]"), std::string::npos) << "the settings were not saved";
}

// Names of every kind, through editors that act like real ones. The edit file is valid UTF-8
// whatever the names hold, so an editor that replaces invalid UTF-8 changes nothing, one that
// decodes strictly takes it, and an edit of every line renames every name exactly.
TEST_F(ProgramTest, EveryNameSurvivesEditorsThatKeepOnlyUtf8) {
  const std::vector<std::string> names = {"plain.txt", "caf\xe9.txt", "line\nbreak", "tab\there", "cr\r",
                                          "\xff\xfe",  "end\x1amark", "日本",       "\xe5\x86" "cut"};
  // Python's own reading and writing: text mode with errors='replace', or strict bytes.
  const std::string replacing =
      "python3 -c \"import sys; p = sys.argv[1]; "
      "t = open(p, encoding='utf-8', errors='replace', newline='').read(); "
      "open(p, 'w', encoding='utf-8', newline='').write(t.replace('plain', 'edited'))\" \"$1\"";
  const std::string strict =
      "cp \"$1\" seen.txt && python3 -c \"import sys; p = sys.argv[1]; "
      "t = open(p, 'rb').read().decode('utf-8'); open(p, 'wb').write(t.encode('utf-8'))\" \"$1\"";
  struct Case {
    const char* name;
    std::string editor;
    std::string (*renamed)(const std::string&);
  };
  const Case cases[] = {
      {"replacing invalid UTF-8", replacing,
       [](const std::string& name) { return name == "plain.txt" ? std::string("edited.txt") : name; }},
      {"strict UTF-8", strict, [](const std::string& name) { return name; }},
      {"appending _x to every line", kAppendX, [](const std::string& name) { return name + "_x"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder / "files");
    folder.makeFolder("files");
    for (const std::string& name : names) folder.write("files/" + name, "was " + name);
    writeSettings(writeEditor(c.editor), "AfterQuitJustChange=1\nExRunQuit=1\nConfilmNameEdit=1\nInDirectory=1\n");
    auto program = start({QString::fromStdString(folder / "files")});
    ASSERT_TRUE(endsWithStatus(*program, 0));
    std::set<std::string> expected;
    for (const std::string& name : names) {
      expected.insert(c.renamed(name));
      EXPECT_EQ(folder.read("files/" + c.renamed(name)), "was " + name) << testing::PrintToString(name);
    }
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "files")) {
      present.insert(entry.path().filename().string());
    }
    EXPECT_EQ(present, expected);
  }
  QStringDecoder utf8(QStringDecoder::Utf8);
  const std::string seen = folder.read("seen.txt");
  EXPECT_EQ(std::count(seen.begin(), seen.end(), '\n'), static_cast<long>(names.size()));
  static_cast<void>(utf8.decode(QByteArrayView(seen.data(), static_cast<qsizetype>(seen.size()))));
  EXPECT_FALSE(utf8.hasError()) << "the edit file is not valid UTF-8";
}

// Started on its own folder, the program renames everything there but its own files: the
// executable, the settings file, the edit file, the undo files, the history folder and the
// lock file.
TEST_F(ProgramTest, StartedOnItsOwnFolderItMovesNoneOfItsOwnFiles) {
  writeSettings(writeEditor(kAppendX), "AfterQuitJustChange=1\nExRunQuit=1\nConfilmNameEdit=1\nInDirectory=1\n");
  folder.write("~tmp_old.txt", "/earlier/old\r\n");
  folder.write("~tmp_new.txt", "/earlier/new\r\n");
  folder.makeFolder("undo");
  folder.write(".tavisto.lock", "");
  folder.write("mine", "m");
  auto program = start({"."});
  ASSERT_TRUE(endsWithStatus(*program, 0));
  EXPECT_EQ(folder.read("mine_x"), "m");
  EXPECT_TRUE(folder.exists("editor.sh_x"));
  for (const char* own : {"tavisto", "tavisto.ini", "~tmp.txt", "~tmp_old.txt", "~tmp_new.txt", "undo", ".tavisto.lock"}) {
    EXPECT_TRUE(folder.exists(own)) << own;
    EXPECT_FALSE(folder.exists(std::string(own) + "_x")) << own;
  }
  const std::string olds = folder.read("~tmp_old.txt");
  EXPECT_NE(olds.find(folder / "mine\r\n"), std::string::npos) << olds;
  for (const char* own : {"/tavisto\r", "/tavisto.ini\r", "/~tmp", "/undo\r", "/.tavisto.lock\r"}) {
    EXPECT_EQ(olds.find(own), std::string::npos) << own << " was journalled";
  }
  // The record the run replaced is kept.
  EXPECT_FALSE(std::filesystem::is_empty(folder / "undo"));
}

// Started on its own folder by another name (a link to it, or ".." from a folder inside it),
// the program knows its own files by what they are, not by how the path spells them: it moves
// none of them, and the record it writes stays whole beside the one it keeps.
TEST_F(ProgramTest, StartedOnItsOwnFolderByAnotherNameItMovesNoneOfItsOwnFiles) {
  TempFolder outside;
  ASSERT_EQ(::symlink(folder.path().c_str(), (outside / "link").c_str()), 0);
  struct Case {
    const char* name;
    QString argument;
    std::string workingFolder;
    std::string spelled;  // the program folder as the record spells it
  };
  const Case cases[] = {
      {"a link to it", QString::fromStdString(outside / "link"), "", outside / "link/"},
      // The folder is named to be listed after "mine": a folder moved before the rows whose
      // paths go through it (its "..") leaves them unreachable, whoever owns them.
      {".. from a folder inside it", "..", "work", folder / "work/../"},
  };
  const std::vector<std::string> own = {"tavisto", "tavisto.ini", "~tmp.txt", "~tmp_old.txt", "~tmp_new.txt", "undo",
                                        ".tavisto.lock"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSettings(writeEditor(kAppendX), "AfterQuitJustChange=1\nExRunQuit=1\nConfilmNameEdit=1\nInDirectory=1\n");
    folder.write("~tmp_old.txt", "/earlier/old\r\n");
    folder.write("~tmp_new.txt", "/earlier/new\r\n");
    folder.makeFolder("work");
    folder.write("mine", "m");
    auto program = start({c.argument}, "offscreen", c.workingFolder);
    ASSERT_TRUE(endsWithStatus(*program, 0));
    EXPECT_EQ(folder.read("mine_x"), "m");
    for (const std::string& name : own) {
      EXPECT_TRUE(folder.exists(name)) << name;
      EXPECT_FALSE(folder.exists(name + "_x")) << name;
    }
    // The record holds the moves that were made, a whole line on each side for each, every
    // new name one that is there; the record it replaced is kept.
    const std::string olds = folder.read("~tmp_old.txt");
    const std::string news = folder.read("~tmp_new.txt");
    EXPECT_NE(olds.find(c.spelled + "mine\r\n"), std::string::npos) << olds;
    EXPECT_NE(news.find(c.spelled + "mine_x\r\n"), std::string::npos) << news;
    EXPECT_EQ(std::count(olds.begin(), olds.end(), '\n'), std::count(news.begin(), news.end(), '\n')) << olds << news;
    for (std::size_t start = 0, end = news.find("\r\n"); end != std::string::npos;
         start = end + 2, end = news.find("\r\n", start)) {
      const std::string path = news.substr(start, end - start);
      EXPECT_TRUE(folder.exists(path.substr(path.rfind('/') + 1))) << path;
    }
    for (const std::string& name : own) {
      EXPECT_EQ(olds.find("/" + name + "\r"), std::string::npos) << name << " was journalled";
    }
    bool keptTheEarlierRecord = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "undo")) {
      const std::string kept = folder.read("undo/" + entry.path().filename().string());
      keptTheEarlierRecord = keptTheEarlierRecord || kept == "/earlier/old\r\n";
    }
    EXPECT_TRUE(keptTheEarlierRecord);
    // The next case starts from a folder of the program's files alone.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      if (name != "tavisto" && name != "runtime" && name != "runtime_x") std::filesystem::remove_all(entry.path());
    }
    if (folder.exists("runtime_x")) {
      std::filesystem::remove_all(folder / "runtime");
      std::filesystem::rename(folder / "runtime_x", folder / "runtime");
    }
  }
}

TEST_F(ProgramTest, ArgumentsThatLookLikeOptionsAreFiles) {
  writeSettings(writeEditor(kAppendX), "AfterQuitJustChange=1\nExRunQuit=1\nConfilmNameEdit=1\n");
  folder.write("--help", "h");
  folder.write("-platform", "p");
  auto program = start({"--help", "-platform", "missing-file"});
  ASSERT_TRUE(endsWithStatus(*program, 0));
  EXPECT_EQ(folder.read("--help_x"), "h");
  EXPECT_EQ(folder.read("-platform_x"), "p");
}

// Natively on Wayland a program neither places its window nor learns where it is: the position
// of the last X11 session stays in the settings file; the size is kept as everywhere.
TEST_F(ProgramTest, OnWaylandTheStoredPositionStaysAndTheSizeIsKept) {
  PrivateWaylandSession session;
  if (!session.whyNot().empty()) GTEST_SKIP() << session.whyNot();
  extraEnvironment.insert("WAYLAND_DISPLAY", QString::fromStdString(session.waylandSocket()));
  // The window is on the screen for a while before the run ends the program.
  writeSettings(writeEditor(std::string("sleep 1\n") + kAppendX),
                "AfterQuitJustChange=1\nExRunQuit=1\nConfilmNameEdit=1\n"
                "[Form]\nMain_Left=300\nMain_Top=200\nMain_Width=600\nMain_Height=450\n");
  folder.write("files/a", "a");
  auto program = start({QString::fromStdString(folder / "files/a")}, "wayland");
  ASSERT_TRUE(endsWithStatus(*program, 0));
  EXPECT_EQ(folder.read("files/a_x"), "a");
  const std::string settings = folder.read("tavisto.ini");
  for (const char* line : {"Main_Left=300\r\n", "Main_Top=200\r\n", "Main_Width=600\r\n", "Main_Height=450\r\n"}) {
    EXPECT_NE(settings.find(line), std::string::npos) << line << " is not in\n" << settings;
  }
}

TEST_F(ProgramTest, AFailedRenameKeepsTheProgramUpUntilItIsClosed) {
  const QByteArray display = qgetenv("TAVISTO_TEST_DISPLAY");
  if (display.isEmpty()) GTEST_SKIP() << "needs the X server that ./test starts (TAVISTO_TEST_DISPLAY)";
  writeSettings(writeEditor(kAppendX),
                "AfterQuitJustChange=1\nExRunQuit=1\nConfilmNameEdit=1\nConfilmRunQuitError=1\n");
  folder.write("files/a", "a");
  folder.write("files/b", "b");
  folder.write("files/b_x", "already there");
  auto program = start({QString::fromStdString(folder / "files/a"), QString::fromStdString(folder / "files/b")}, "xcb");
  // The program must stay up after the run. Its quit would follow the run's last row in the
  // same call, with nothing to wait for in between: 1.5 s after the first row's move bounds
  // that with room to spare, also under load.
  for (QDeadlineTimer deadline(20000); !folder.exists("files/a_x") && !deadline.hasExpired();) QThread::msleep(50);
  ASSERT_TRUE(folder.exists("files/a_x")) << program->readAllStandardError().toStdString();
  ASSERT_FALSE(program->waitForFinished(1500)) << "the program ended: " << program->readAllStandardError().toStdString();
  EXPECT_EQ(folder.read("files/a_x"), "a");
  EXPECT_EQ(folder.read("files/b_x"), "already there");
  EXPECT_EQ(folder.read("tavisto.ini").find("[Form]"), std::string::npos);

  qputenv("DISPLAY", display);
  const WindowId window = findProcessWindow(static_cast<int>(program->processId()));
  ASSERT_NE(window, 0u);
  requestWindowClose(window, static_cast<int>(program->processId()));
  qunsetenv("DISPLAY");
  ASSERT_TRUE(endsWithStatus(*program, 0));
  EXPECT_NE(folder.read("tavisto.ini").find("[Form]"), std::string::npos) << "the close did not save the settings";
}

TEST_F(ProgramTest, AnEditorThatCannotStartEndsTheStartWithStatusOne) {
  const QByteArray display = qgetenv("TAVISTO_TEST_DISPLAY");
  if (display.isEmpty()) GTEST_SKIP() << "needs the X server that ./test starts (TAVISTO_TEST_DISPLAY)";
  writeSettings("/no/such/editor --flag", "");
  const std::string before = folder.read("tavisto.ini");
  folder.write("files/a", "a");
  auto program = start({QString::fromStdString(folder / "files/a")}, "xcb");
  // The error box waits for its OK.
  ASSERT_TRUE(closeErrorBox(*program));
  ASSERT_TRUE(endsWithStatus(*program, 1));
  const std::string errors = program->readAllStandardError().toStdString();
  EXPECT_NE(errors.find("エディタの起動に失敗しました ("), std::string::npos) << errors;
  EXPECT_EQ(folder.read("tavisto.ini"), before);
  EXPECT_EQ(folder.read("files/a"), "a");
}

TEST_F(ProgramTest, ASecondCopyHandsItsPathsToTheFirstAsADropAndEnds) {
  if (!haveTestDisplay()) GTEST_SKIP() << kNeedsTheTestDisplay;
  // The editor notes every edit file it is started on.
  writeSettings(writeEditor(std::string("cat \"$1\" >>seen.txt\n") + kAppendX), "AfterQuitJustChange=1\nConfilmNameEdit=1\n");
  auto first = start({}, "xcb");
  ASSERT_TRUE(waitForListener(*first)) << first->readAllStandardError().toStdString();
  folder.write("files/a", "a");
  folder.write("files/b b", "b");
  // Relative paths are taken in the second copy's working folder, not in the first's.
  auto second = start({"a", QString::fromStdString(folder / "files/b b")}, "offscreen", "files");
  ASSERT_TRUE(endsWithStatus(*second, 0));
  EXPECT_EQ(second->readAllStandardError().toStdString(), "");
  // The first copy runs the editing cycle of a drop: the editor renames both, the first stays up.
  for (QDeadlineTimer deadline(10000); !folder.exists("files/b b_x") && !deadline.hasExpired();) QThread::msleep(50);
  EXPECT_EQ(folder.read("files/a_x"), "a") << first->readAllStandardError().toStdString();
  EXPECT_EQ(folder.read("files/b b_x"), "b");
  EXPECT_EQ(first->state(), QProcess::Running);

  // A start without paths hands over nothing to load: no cycle comes of it. The first copy
  // takes hand-overs in their order, so once a later one's cycle is over, the pathless one
  // has been taken.
  auto third = start({});
  ASSERT_TRUE(endsWithStatus(*third, 0));
  folder.write("files/c", "c");
  auto fourth = start({QString::fromStdString(folder / "files/c")});
  ASSERT_TRUE(endsWithStatus(*fourth, 0));
  for (QDeadlineTimer deadline(10000); !folder.exists("files/c_x") && !deadline.hasExpired();) QThread::msleep(50);
  EXPECT_EQ(folder.read("files/c_x"), "c") << first->readAllStandardError().toStdString();
  EXPECT_EQ(folder.read("seen.txt"), "a\r\nb b\r\nc\r\n");
  EXPECT_EQ(first->state(), QProcess::Running);
  first->kill();
  first->waitForFinished(5000);
}

// The start's own editing cycle handles window events while it waits for the editor: paths
// handed over meanwhile are taken as a drop then is.
TEST_F(ProgramTest, PathsHandedOverWhileTheStartsOwnCycleWaitsAreNotLost) {
  if (!haveTestDisplay()) GTEST_SKIP() << kNeedsTheTestDisplay;
  // The editor waits for the test's release, and ends once the test's folder is gone where a
  // failed test never writes one.
  writeSettings(writeEditor("cat \"$1\" >>seen.txt\nwhile [ ! -e release ] && [ -e \"$1\" ]; do sleep 0.05; done"), "");
  folder.write("files/a", "a");
  folder.write("files/b", "b");
  auto first = start({QString::fromStdString(folder / "files/a")}, "xcb");
  for (QDeadlineTimer deadline(10000); folder.read("seen.txt").empty() && !deadline.hasExpired();) QThread::msleep(50);
  ASSERT_EQ(folder.read("seen.txt"), "a\r\n") << first->readAllStandardError().toStdString();
  ASSERT_TRUE(waitForListener(*first));
  auto second = start({QString::fromStdString(folder / "files/b")});
  ASSERT_TRUE(endsWithStatus(*second, 0));
  folder.write("release", "");
  for (QDeadlineTimer deadline(10000); folder.read("seen.txt").size() < 6 && !deadline.hasExpired();) QThread::msleep(50);
  EXPECT_EQ(folder.read("seen.txt"), "a\r\nb\r\n") << first->readAllStandardError().toStdString();
  EXPECT_EQ(first->state(), QProcess::Running);
  first->kill();
  first->waitForFinished(5000);
}

// Under a Wayland compositor the launcher's activation token travels with the paths; the
// running copy uses it for its window and hands it to no editor. (weston has no activation
// of its own, so the token stays unused there: what is checked is that it goes no further.)
TEST_F(ProgramTest, OnWaylandTheLaunchersTokenGoesToTheWindowAndNoFurther) {
  PrivateWaylandSession session;
  if (!session.whyNot().empty()) GTEST_SKIP() << session.whyNot();
  extraEnvironment.insert("WAYLAND_DISPLAY", QString::fromStdString(session.waylandSocket()));
  // The environment is written aside and moved in place, so that the test never reads it
  // half-written.
  writeSettings(writeEditor("cp \"$1\" seen.txt\nenv >env.part\nmv env.part env.txt"), "");
  folder.write("files/a", "a");
  auto first = start({}, "wayland");
  ASSERT_TRUE(waitForListener(*first)) << first->readAllStandardError().toStdString();
  extraEnvironment.insert("XDG_ACTIVATION_TOKEN", "launcher-token");
  auto second = start({QString::fromStdString(folder / "files/a")}, "wayland");
  ASSERT_TRUE(endsWithStatus(*second, 0));
  for (QDeadlineTimer deadline(10000); !folder.exists("env.txt") && !deadline.hasExpired();) QThread::msleep(50);
  EXPECT_EQ(folder.read("seen.txt"), "a\r\n") << first->readAllStandardError().toStdString();
  const std::string editorEnvironment = folder.read("env.txt");
  EXPECT_NE(editorEnvironment.find("WAYLAND_DISPLAY=" + session.waylandSocket()), std::string::npos)
      << "the editor's environment is missing";
  EXPECT_EQ(editorEnvironment.find("XDG_ACTIVATION_TOKEN"), std::string::npos) << "the editor got the token";
  EXPECT_EQ(first->state(), QProcess::Running);
  first->kill();
  first->waitForFinished(5000);
}

TEST_F(ProgramTest, BadInputOnTheSocketIsDroppedAndLeavesTheFirstCopyListening) {
  if (!haveTestDisplay()) GTEST_SKIP() << kNeedsTheTestDisplay;
  writeSettings(writeEditor(kAppendX), "AfterQuitJustChange=1\nConfilmNameEdit=1\n");
  auto first = start({}, "xcb");
  ASSERT_TRUE(waitForListener(*first)) << first->readAllStandardError().toStdString();
  folder.write("files/a", "a");
  const std::string good = *encodeHandOver({"", {folder / "files/a"}});
  std::string withNul = good;
  withNul.replace(withNul.find("files/a"), 1, std::string(1, '\0'));
  std::string overLimit = good;
  overLimit.replace(0, 4, std::string("\x01\x00\x10\x00", 4));
  overLimit += std::string(kHandOverLimit, 'x');
  std::string relative = good;
  relative[relative.find(folder.path())] = 'x';
  const struct {
    const char* name;
    std::string bytes;
    bool keepOpen;  // the sender waits without ending its message
  } cases[] = {
      {"cut short", good.substr(0, good.size() - 1), false},
      {"cut short, the sender silent", good.substr(0, good.size() - 1), true},
      {"a NUL inside the path", withNul, false},
      {"over 1 MiB", overLimit, false},
      {"a relative path", relative, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sendRaw(c.bytes, c.keepOpen), "") << "the bad message was answered";
    EXPECT_EQ(first->state(), QProcess::Running);
  }
  EXPECT_FALSE(folder.exists("~tmp.txt")) << "a bad message started a cycle";
  // A good one still gets through.
  EXPECT_EQ(sendRaw(good, false), "06");
  for (QDeadlineTimer deadline(10000); !folder.exists("files/a_x") && !deadline.hasExpired();) QThread::msleep(50);
  EXPECT_EQ(folder.read("files/a_x"), "a") << first->readAllStandardError().toStdString();
  first->kill();
  first->waitForFinished(5000);
}

TEST_F(ProgramTest, TwoCopiesNeverShareAProgramFolderWhateverTheirRuntimeFolders) {
  if (!haveTestDisplay()) GTEST_SKIP() << kNeedsTheTestDisplay;
  struct Case {
    const char* name;
    std::function<void()> before;        // before the first copy
    std::function<void()> beforeSecond;  // before the second copy
    bool handsOver;                      // the second finds the first's single-instance guard
    std::string guardFolder;             // where the first copy listens, when it hands over
  };
  // A file, which Qt cannot make into the folder it would make for a missing one.
  // The temporary folder is made anew: an earlier case's copy made the per-user folder in it.
  const auto unusableRuntime = [&] {
    std::filesystem::remove_all(folder / "tmp");
    folder.makeFolder("tmp");
    folder.write("not-a-folder", "");
    extraEnvironment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder / "not-a-folder"));
    extraEnvironment.insert("TMPDIR", QString::fromStdString(folder / "tmp"));
  };
  const Case cases[] = {
      {"no runtime folder: the per-user temporary folder", unusableRuntime, [] {}, true,
       "tmp/tavisto-" + std::to_string(::getuid())},
      {"no runtime folder, a file planted in the temporary folder",
       [&] {
         unusableRuntime();
         folder.write("tmp/tavisto-" + std::to_string(::getuid()), "planted");
       },
       [] {}, false, ""},
      {"a runtime folder each", [] {},
       [&] {
         folder.makeFolder("runtime2");
         ::chmod((folder / "runtime2").c_str(), 0700);
         extraEnvironment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder / "runtime2"));
       },
       false, ""},
  };
  writeSettings(writeEditor("exit 0"), "");
  folder.write("files/a", "a");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    extraEnvironment = QProcessEnvironment();
    c.before();
    auto first = start({}, "xcb");
    ASSERT_TRUE(waitForGuards(*first)) << first->readAllStandardError().toStdString();
    // Paths handed over before the first copy listens would be dropped.
    if (c.handsOver) {
      ASSERT_TRUE(waitForListener(*first, c.guardFolder)) << first->readAllStandardError().toStdString();
    }
    c.beforeSecond();
    auto second = start({QString::fromStdString(folder / "files/a")});
    // Only the first copy may run a cycle, on the paths the second hands over to it. A second
    // copy that cannot hand them over says that the folder is in use and ends with status 1,
    // without a hand-over.
    ASSERT_TRUE(endsWithStatus(*second, c.handsOver ? 0 : 1));
    const std::string errors = second->readAllStandardError().toStdString();
    if (c.handsOver) {
      EXPECT_EQ(errors, "");
      for (QDeadlineTimer deadline(20000); !folder.exists("~tmp.txt") && !deadline.hasExpired();) QThread::msleep(20);
    } else {
      EXPECT_NE(errors.find("tavisto: プログラムフォルダ " + folder.path()), std::string::npos) << errors;
      EXPECT_NE(errors.find(" は別の Tavisto が使用中です\n"), std::string::npos) << errors;
    }
    EXPECT_EQ(folder.exists("~tmp.txt"), c.handsOver);
    EXPECT_EQ(first->state(), QProcess::Running);
    first->kill();
    first->waitForFinished(5000);
    ::unlink((folder / "~tmp.txt").c_str());
  }
}

TEST_F(ProgramTest, ACopyThatCannotLockItsProgramFolderSaysSoAndTouchesNothing) {
  if (qgetenv("TAVISTO_TEST_DISPLAY").isEmpty()) GTEST_SKIP() << "needs the X server that ./test starts (TAVISTO_TEST_DISPLAY)";
  writeSettings(writeEditor(kAppendX), "AfterQuitJustChange=1\nExRunQuit=1\nConfilmNameEdit=1\n");
  const std::string settings = folder.read("tavisto.ini");
  folder.write("files/a", "a");
  folder.makeFolder(".tavisto.lock");
  auto program = start({QString::fromStdString(folder / "files/a")}, "xcb");
  ASSERT_TRUE(closeErrorBox(*program));
  ASSERT_TRUE(endsWithStatus(*program, 1));
  const std::string errors = program->readAllStandardError().toStdString();
  EXPECT_NE(errors.find("tavisto: プログラムフォルダ " + folder.path() + " をロックできません ("), std::string::npos) << errors;
  EXPECT_EQ(folder.read("files/a"), "a");
  EXPECT_FALSE(folder.exists("files/a_x"));
  EXPECT_FALSE(folder.exists("~tmp.txt"));
  EXPECT_EQ(folder.read("tavisto.ini"), settings);
}

TEST_F(ProgramTest, WhatTheEditorLeavesInPlaceOfTheEditFileIsRefusedAtOnce) {
  struct Case {
    const char* name;
    const char* editor;
    const char* error;
  };
  const Case cases[] = {
      {"a FIFO", "rm \"$1\" && mkfifo \"$1\"", "ファイルの操作に失敗しました ("},
      {"a link to /dev/zero", "ln -sf /dev/zero \"$1\"", "ファイルの操作に失敗しました ("},
      {"a line one byte longer than a path", "head -c 4097 /dev/zero | tr '\\0' n >\"$1\"",
       "編集用テキストファイルの行が長すぎて名前になりません ( 1 行目が 4096 バイトを超えています )"},
      {"a 1 GiB line (a sparse file)", "truncate -s 1G \"$1\"", "編集用テキストファイルが大きすぎます ( 1073741824 バイト"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSettings(writeEditor(c.editor), "AfterQuitJustChange=1\nExRunQuit=1\nConfilmNameEdit=1\n");
    folder.write("files/a", "a");
    auto program = start({QString::fromStdString(folder / "files/a")});
    // On the offscreen platform no box is shown: the start ends with the message.
    ASSERT_TRUE(endsWithStatus(*program, 1));
    const std::string errors = program->readAllStandardError().toStdString();
    EXPECT_NE(errors.find(std::string("tavisto: ") + c.error), std::string::npos) << errors;
    EXPECT_EQ(folder.read("files/a"), "a");
    EXPECT_FALSE(folder.exists("~tmp_old.txt"));
    ::unlink((folder / "~tmp.txt").c_str());
  }
}

TEST_F(ProgramTest, OnAPlatformThatShowsNothingAStartErrorEndsAtOnceWithStatusOne) {
  writeSettings("/no/such/editor --flag", "");
  folder.write("files/a", "a");
  const std::optional<std::string> ended = errorsOfAFailedStart();
  ASSERT_TRUE(ended) << "the program waits on a box nobody can see";
  const std::string& errors = *ended;
  const std::string message = "tavisto: エディタの起動に失敗しました (";
  const auto first = errors.find(message);
  ASSERT_NE(first, std::string::npos) << errors;
  EXPECT_EQ(errors.find(message, first + 1), std::string::npos) << "said twice: " << errors;
}

// Where no display answers, the start says so and ends with status 1, as at any start error
// (Qt alone would abort); where WAYLAND_DISPLAY names no compositor but the X display answers,
// the window goes to X11 and the cycle runs.
TEST_F(ProgramTest, AStartWhoseDisplayDoesNotAnswerSaysSoOrUsesTheOneThatDoes) {
  extraEnvironment.insert("WAYLAND_DISPLAY", "no-compositor-here");
  folder.write("files/a", "a");
  writeSettings(writeEditor("sed -i 's/^a/b/' \"$1\""), "AfterQuitJustChange=1\nExRunQuit=1\nConfilmNameEdit=1\n");
  auto program = start({QString::fromStdString(folder / "files/a")}, "");
  ASSERT_TRUE(endsWithStatus(*program, 1));
  const std::string errors = program->readAllStandardError().toStdString();
  EXPECT_NE(errors.find("tavisto: ウィンドウを表示できるディスプレイがありません (WAYLAND_DISPLAY=\"no-compositor-here\", DISPLAY=\"\")"),
            std::string::npos)
      << errors;
  EXPECT_EQ(folder.read("files/a"), "a");

  const QString display = qEnvironmentVariable("TAVISTO_TEST_DISPLAY");
  if (display.isEmpty()) GTEST_SKIP() << "the X11 half needs the X server that ./test starts (TAVISTO_TEST_DISPLAY)";
  extraEnvironment.insert("DISPLAY", display);
  program = start({QString::fromStdString(folder / "files/a")}, "");
  ASSERT_TRUE(endsWithStatus(*program, 0));
  EXPECT_EQ(folder.read("files/b"), "a");
}

// The language follows the locale's settings as Qt reads them: LANGUAGE (a list, best first)
// before LC_ALL, LC_MESSAGES and LANG. English for English, the texts as written otherwise.
TEST_F(ProgramTest, TheProgramSpeaksTheLanguageOfTheLocale) {
  struct Case {
    const char* name;
    const char* language;
    const char* all;
    const char* messages;
    const char* lang;
    bool english;
  };
  const Case cases[] = {
      {"no locale set", "", "", "", "", false},
      {"the C locale", "", "", "", "C", false},
      {"the C locale in UTF-8", "", "", "", "C.UTF-8", false},
      {"POSIX", "", "", "", "POSIX", false},
      {"Japanese", "", "", "", "ja_JP.UTF-8", false},
      {"German", "", "", "", "de_DE.UTF-8", false},
      {"American English", "", "", "", "en_US.UTF-8", true},
      {"British English", "", "", "", "en_GB.UTF-8", true},
      {"English messages in a Japanese locale", "", "", "en_US.UTF-8", "ja_JP.UTF-8", true},
      {"Japanese messages in an English locale", "", "", "ja_JP.UTF-8", "en_US.UTF-8", false},
      {"LC_ALL before LANG", "", "C", "", "en_US.UTF-8", false},
      {"English LC_ALL before a Japanese LANG", "", "en_US.UTF-8", "", "ja_JP.UTF-8", true},
      {"LANGUAGE even in the C locale", "en", "", "", "C", true},
      {"French, then English", "fr:en", "", "", "fr_FR.UTF-8", true},
      {"Japanese before an English locale", "ja", "", "", "en_US.UTF-8", false},
  };
  writeSettings("/no/such/editor", "");
  folder.write("files/a", "a");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    extraEnvironment = QProcessEnvironment();
    extraEnvironment.insert("LANGUAGE", c.language);
    extraEnvironment.insert("LC_ALL", c.all);
    extraEnvironment.insert("LC_MESSAGES", c.messages);
    extraEnvironment.insert("LANG", c.lang);
    const std::optional<std::string> ended = errorsOfAFailedStart();
    ASSERT_TRUE(ended);
    const std::string& errors = *ended;
    const std::string english = "tavisto: The editor could not be started (";
    const std::string japanese = "tavisto: エディタの起動に失敗しました (";
    EXPECT_NE(errors.find(c.english ? english : japanese), std::string::npos) << errors;
    EXPECT_EQ(errors.find(c.english ? japanese : english), std::string::npos) << errors;
  }
}

// The questions of a cycle take Cancel where no box can be shown, and say what they asked. A
// start that nobody sees ends once its cycle is over, with status 1 for the question it could
// not put to anyone, and renames nothing; a later start is not handed to it but runs its own
// cycle.
TEST_F(ProgramTest, OnAPlatformThatShowsNothingAQuestionSaysWhatItAskedAndTakesCancel) {
  struct Case {
    const char* name;
    const char* editor;
    const char* options;
    const char* asked;
  };
  const Case cases[] = {
      {"the line-count warning", "sed -i '1d' \"$1\"", "AfterQuitJustChange=1\nConfilmNameEdit=1\n", "行数違い警告"},
      {"the rename confirmation", kAppendX, "AfterQuitJustChange=1\n", "ファイル名更新確認"},
  };
  const std::string why = "tavisto: ウィンドウを表示できないため、質問に答えられずに終了しました\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSettings(writeEditor(c.editor), c.options);
    folder.write("files/a", "a");
    folder.write("files/b", "b");
    auto program = start({QString::fromStdString(folder / "files/a"), QString::fromStdString(folder / "files/b")});
    ASSERT_TRUE(endsWithStatus(*program, 1));
    const std::string errors = program->readAllStandardError().toStdString();
    EXPECT_NE(errors.find(c.asked), std::string::npos) << errors;
    EXPECT_NE(errors.find("Cancel"), std::string::npos) << errors;
    EXPECT_NE(errors.find(why), std::string::npos) << errors;
    EXPECT_EQ(folder.read("files/a"), "a");
    EXPECT_EQ(folder.read("files/b"), "b");
    EXPECT_FALSE(folder.exists("files/a_x"));

    // The later start finds nobody to hand its path to: it asks its own question and ends the
    // same way (handed over, it would have ended at once with status 0, saying nothing).
    folder.write("files/c", "c");
    auto later = start({QString::fromStdString(folder / "files/c")});
    ASSERT_TRUE(endsWithStatus(*later, 1));
    const std::string laterErrors = later->readAllStandardError().toStdString();
    EXPECT_NE(laterErrors.find(c.asked), std::string::npos) << laterErrors;
    EXPECT_NE(laterErrors.find(why), std::string::npos) << laterErrors;
    EXPECT_EQ(folder.read("files/c"), "c");
    EXPECT_FALSE(folder.exists("files/c_x"));
  }
}

// A start that nobody sees takes no paths from later starts while its cycle runs (they find
// its program folder in use and say so), ends with status 0 once its cycle is over without a
// question, and a start without paths ends at once.
TEST_F(ProgramTest, AStartThatNobodySeesTakesNoHandOverAndEndsWithItsCycle) {
  // The editor waits for the test's release, and ends once the test's folder is gone where a
  // failed test never writes one.
  writeSettings(writeEditor(std::string("cat \"$1\" >>seen.txt\n"
                                        "while [ ! -e release ] && [ -e \"$1\" ]; do sleep 0.05; done\n") +
                            kAppendX),
                "AfterQuitJustChange=1\nConfilmNameEdit=1\n");
  folder.write("files/a", "a");
  folder.write("files/b", "b");
  auto first = start({QString::fromStdString(folder / "files/a")});
  ASSERT_TRUE(waitForGuards(*first)) << unreadStandardError(*first);
  for (QDeadlineTimer deadline(20000); folder.read("seen.txt").empty() && !deadline.hasExpired();) QThread::msleep(50);
  ASSERT_EQ(folder.read("seen.txt"), "a\r\n") << unreadStandardError(*first);

  auto second = start({QString::fromStdString(folder / "files/b")});
  ASSERT_TRUE(endsWithStatus(*second, 1));
  const std::string errors = second->readAllStandardError().toStdString();
  EXPECT_NE(errors.find("tavisto: プログラムフォルダ " + folder.path() + " は別の Tavisto が使用中です\n"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(folder.exists("runtime/" + std::string(InstanceChannel::kSocketName))) << "the unseen start listens";
  // A start of another login (a runtime folder of its own) finds the program folder in use too.
  folder.makeFolder("runtime2");
  ::chmod((folder / "runtime2").c_str(), 0700);
  extraEnvironment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder / "runtime2"));
  auto otherLogin = start({QString::fromStdString(folder / "files/b")});
  extraEnvironment = QProcessEnvironment();
  ASSERT_TRUE(endsWithStatus(*otherLogin, 1));
  const std::string otherErrors = otherLogin->readAllStandardError().toStdString();
  EXPECT_NE(otherErrors.find(" は別の Tavisto が使用中です\n"), std::string::npos) << otherErrors;

  folder.write("release", "");
  ASSERT_TRUE(endsWithStatus(*first, 0));
  EXPECT_EQ(folder.read("files/a_x"), "a");
  EXPECT_EQ(folder.read("files/b"), "b");
  EXPECT_EQ(folder.read("seen.txt"), "a\r\n") << "the second start's path reached the first";

  auto pathless = start({});
  ASSERT_TRUE(endsWithStatus(*pathless, 0));
  EXPECT_EQ(pathless->readAllStandardError().toStdString(), "");
}

TEST_F(ProgramTest, ALinkInPlaceOfTheEditFileIsReplacedNotFollowed) {
  writeSettings(writeEditor(kAppendX), "AfterQuitJustChange=1\nExRunQuit=1\nConfilmNameEdit=1\n");
  folder.write("target", "kept");
  ASSERT_EQ(::symlink((folder / "target").c_str(), (folder / "~tmp.txt").c_str()), 0);
  folder.write("files/a", "a");
  auto program = start({QString::fromStdString(folder / "files/a")});
  ASSERT_TRUE(endsWithStatus(*program, 0));
  EXPECT_EQ(folder.read("target"), "kept");
  EXPECT_EQ(folder.read("files/a_x"), "a");
  struct stat info;
  ASSERT_EQ(::lstat((folder / "~tmp.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

}  // namespace
}  // namespace tavisto
