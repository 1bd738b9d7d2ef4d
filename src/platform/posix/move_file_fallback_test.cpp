// Moves on file systems that refuse RENAME_NOREPLACE (and maybe hard links), stood in for by
// system calls that answer as those file systems do, and case-only renames.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/move_file.h"
#include "platform/posix/move_file_steps.h"
#include "platform/testing/disk_entries.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

// A file system that refuses RENAME_NOREPLACE, and hard links too when told. afterReservation
// acts right after a reservation is made, as another program could.
class RefusingCalls : public MoveCalls {
 public:
  bool refuseLinks = false;
  int renameOntoError = 0;
  int reservations = 0;
  std::function<void(const std::string& path)> afterReservation;

  int renameNoReplace(const std::string&, const std::string&) override { return EINVAL; }
  int link(const std::string& from, const std::string& to) override {
    return refuseLinks ? EPERM : MoveCalls::link(from, to);
  }
  int renameOnto(const std::string& from, const std::string& to) override {
    return renameOntoError != 0 ? renameOntoError : MoveCalls::renameOnto(from, to);
  }
  int reserveFile(const std::string& path, struct stat& reserved) override {
    return reserved_(MoveCalls::reserveFile(path, reserved), path);
  }
  int reserveFolder(const std::string& path, struct stat& reserved) override {
    return reserved_(MoveCalls::reserveFolder(path, reserved), path);
  }

 private:
  int reserved_(int error, const std::string& path) {
    if (error != 0) return error;
    ++reservations;
    if (afterReservation) afterReservation(path);
    return 0;
  }
};

enum class Kind { File, Folder, Symlink, None };

const char* nameOf(Kind kind) {
  switch (kind) {
    case Kind::File:
      return "file";
    case Kind::Folder:
      return "folder";
    case Kind::Symlink:
      return "symlink";
    case Kind::None:
      break;
  }
  return "nothing";
}

void make(Kind kind, const std::string& path, const std::string& mark) {
  if (kind == Kind::File) writeFile(path, mark);
  if (kind == Kind::Folder) {
    fs::create_directory(path);
    writeFile(path + "/inside", mark);
  }
  if (kind == Kind::Symlink) fs::create_symlink(mark, path);
}

// What lies at path, as make made it: kind and mark.
std::string describe(const std::string& path) {
  const auto status = fs::symlink_status(path);
  if (fs::is_symlink(status)) return "symlink " + linkTarget(path);
  if (fs::is_directory(status)) return "folder " + readFile(path + "/inside");
  if (fs::is_regular_file(status)) return "file " + readFile(path);
  return "nothing";
}

// Every kind of source onto every kind of target, with hard links and without: a free target
// is taken (by link, else by reservation), a taken one stays as it was, and so does the source.
TEST(MoveWithoutTheFlagTest, MovesOntoFreeTargetsAndNeverReplaces) {
  for (bool refuseLinks : {false, true}) {
    for (Kind source : {Kind::File, Kind::Folder, Kind::Symlink}) {
      for (Kind target : {Kind::None, Kind::File, Kind::Folder, Kind::Symlink}) {
        SCOPED_TRACE(std::string(nameOf(source)) + " onto " + nameOf(target) +
                     (refuseLinks ? " without hard links" : ""));
        TempFolder folder;
        RefusingCalls calls;
        calls.refuseLinks = refuseLinks;
        make(source, folder / "from", "source");
        make(target, folder / "to", "target");
        const std::string sourceBefore = describe(folder / "from");
        const std::string targetBefore = describe(folder / "to");

        const int result = moveFile(folder / "from", folder / "to", calls);
        if (target == Kind::None) {
          EXPECT_EQ(result, 0);
          EXPECT_EQ(describe(folder / "to"), sourceBefore);
          EXPECT_FALSE(folder.exists("from"));
          EXPECT_EQ(entriesIn(folder.path()), 1u);
          EXPECT_EQ(calls.reservations, source == Kind::Folder || refuseLinks ? 1 : 0);
        } else {
          EXPECT_EQ(result, EEXIST);
          EXPECT_EQ(describe(folder / "from"), sourceBefore);
          EXPECT_EQ(describe(folder / "to"), targetBefore);
          EXPECT_EQ(entriesIn(folder.path()), 2u);
        }
      }
    }
  }
}

// Another program acting between the reservation and the move onto it never loses its entry,
// nor the source.
TEST(MoveWithoutTheFlagTest, WhatAppearsAtTheReservationIsKept) {
  struct Case {
    const char* name;
    Kind source;
    std::function<void(const std::string& path)> intrude;
    int result;
    std::string target;  // describe() of the target afterwards
  };
  const Case cases[] = {
      {"a file put in place of the file reservation", Kind::File,
       [](const std::string& path) {
         writeFile(path + "-theirs", "theirs");
         ::rename((path + "-theirs").c_str(), path.c_str());
       },
       EEXIST, "file theirs"},
      {"a folder put in place of the folder reservation", Kind::Folder,
       [](const std::string& path) {
         make(Kind::Folder, path + "-theirs", "theirs");
         ::rmdir(path.c_str());
         ::rename((path + "-theirs").c_str(), path.c_str());
       },
       EEXIST, "folder theirs"},
      {"an empty folder put in place of the folder reservation", Kind::Folder,
       [](const std::string& path) {
         fs::create_directory(path + "-theirs");
         ::rename((path + "-theirs").c_str(), path.c_str());
       },
       EEXIST, "folder "},
      {"a file put into the folder reservation", Kind::Folder,
       [](const std::string& path) { writeFile(path + "/inside", "theirs"); }, EEXIST, "folder theirs"},
      {"a file written into the file reservation", Kind::File,
       [](const std::string& path) { writeFile(path, "theirs"); }, EEXIST, "file theirs"},
      {"an exclusive create of the target after the reservation", Kind::File,
       [](const std::string& path) {
         EXPECT_LT(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600), 0);
       },
       0, "file source"},
      {"a folder made at the target after the reservation", Kind::Folder,
       [](const std::string& path) { EXPECT_NE(::mkdir(path.c_str(), 0700), 0); }, 0, "folder source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    RefusingCalls calls;
    calls.refuseLinks = true;
    calls.afterReservation = c.intrude;
    make(c.source, folder / "from", "source");
    EXPECT_EQ(moveFile(folder / "from", folder / "to", calls), c.result);
    EXPECT_EQ(describe(folder / "to"), c.target);
    EXPECT_EQ(folder.exists("from"), c.result != 0);
    EXPECT_EQ(entriesIn(folder.path()), c.result == 0 ? 1u : 2u);
  }
}

TEST(MoveWithoutTheFlagTest, AFailedMoveOntoTheReservationRemovesIt) {
  for (Kind source : {Kind::File, Kind::Folder}) {
    SCOPED_TRACE(nameOf(source));
    TempFolder folder;
    RefusingCalls calls;
    calls.refuseLinks = true;
    calls.renameOntoError = EACCES;
    make(source, folder / "from", "source");
    EXPECT_EQ(moveFile(folder / "from", folder / "to", calls), EACCES);
    EXPECT_EQ(calls.reservations, 1);
    EXPECT_FALSE(folder.exists("to"));
    EXPECT_EQ(describe(folder / "from"), source == Kind::File ? "file source" : "folder source");
  }
}

// The two steps of a move through a temporary name take the same care where the flag is
// refused, and leave no temporary name behind.
TEST(MoveWithoutTheFlagTest, ThroughTemporaryName) {
  for (bool refuseLinks : {false, true}) {
    for (Kind source : {Kind::File, Kind::Folder, Kind::Symlink}) {
      SCOPED_TRACE(std::string(nameOf(source)) + (refuseLinks ? " without hard links" : ""));
      TempFolder folder;
      RefusingCalls calls;
      calls.refuseLinks = refuseLinks;
      make(source, folder / "name", "source");
      const std::string before = describe(folder / "name");
      ASSERT_EQ(moveThroughTemporary(folder / "name", folder / "NAME", calls), 0);
      EXPECT_EQ(describe(folder / "NAME"), before);
      EXPECT_EQ(entriesIn(folder.path()), 1u);
      make(Kind::File, folder / "taken", "taken");
      EXPECT_EQ(moveThroughTemporary(folder / "NAME", folder / "taken", calls), EEXIST);
      EXPECT_EQ(describe(folder / "NAME"), before);
      EXPECT_EQ(describe(folder / "taken"), "file taken");
      EXPECT_EQ(entriesIn(folder.path()), 2u);
    }
  }
}

// A move killed between its reservation and its rename leaves the reservation, marked: the
// mark tells it from the user's files, so that it alone is removed. A file and a folder; the
// source stays untouched. An empty file or folder of the user's, a marked file that holds
// bytes and a marked folder that holds an entry all stay.
TEST(MoveWithoutTheFlagTest, AReservationLeftByAKillIsRemovedAndNothingElse) {
  for (const Kind kind : {Kind::File, Kind::Folder}) {
    SCOPED_TRACE(nameOf(kind));
    TempFolder folder;
    if (kind == Kind::File) {
      folder.write("from", "data");
    } else {
      folder.makeFolder("from/inside");
    }
    // The process ends right after its reservation, as a kill would end it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RefusingCalls calls;
      calls.refuseLinks = true;
      calls.afterReservation = [](const std::string&) { ::_exit(0); };
      moveByReservation(folder / "from", folder / "to", calls);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the move was not stopped at its reservation";
    ASSERT_TRUE(folder.exists("to"));

    folder.write("users-empty-file", "");
    folder.makeFolder("users-empty-folder");
    for (const char* name : {"users-empty-file", "users-empty-folder"}) {
      EXPECT_FALSE(removeLeftReservation(folder / name)) << name;
      EXPECT_TRUE(folder.exists(name)) << name;
    }
    EXPECT_TRUE(removeLeftReservation(folder / "to"));
    EXPECT_FALSE(folder.exists("to"));
    EXPECT_FALSE(removeLeftReservation(folder / "to"));
    if (kind == Kind::File) {
      EXPECT_EQ(folder.read("from"), "data");
    } else {
      EXPECT_TRUE(folder.exists("from/inside"));
    }
  }
  // The mark alone is not enough: what holds something is not a reservation.
  TempFolder folder;
  folder.write("marked-file", "bytes");
  folder.makeFolder("marked-folder/entry");
  const struct timespec mark[2] = {{315576000, 0}, {315576000, 0}};
  for (const char* name : {"marked-file", "marked-folder"}) {
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / name).c_str(), mark, 0), 0);
    EXPECT_FALSE(removeLeftReservation(folder / name)) << name;
    EXPECT_TRUE(folder.exists(name)) << name;
  }
}

// Runs the step in a child process that a kill ends where the step's calls end it; fails the
// test unless the child was ended there (status 0).
void stopInChild(const std::function<void()>& step) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    step();
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the move was not stopped between its steps";
}

// Calls that end the process, as a kill would, right after the link of a move by link, or
// before the second step of a move through a temporary name.
class KilledCalls : public RefusingCalls {
 public:
  int link(const std::string& from, const std::string& to) override {
    const int error = MoveCalls::link(from, to);
    if (error == 0) ::_exit(0);
    return error;
  }
  int renameNoReplace(const std::string& from, const std::string& to) override {
    if (from.find(".~tavisto-move-") != std::string::npos) ::_exit(0);
    return MoveCalls::renameNoReplace(from, to);
  }
};

// A move that a kill cut between its steps is finished from what it left, which is the move's
// own: both names of a file after the link (the old one goes), the entry under a case-only
// move's temporary name (it moves on to the target), a marked reservation (it goes, and the
// source stays). What the move did not leave stays as it is.
TEST(MoveWithoutTheFlagTest, AMoveCutBetweenItsStepsIsFinishedFromWhatItLeft) {
  struct Case {
    const char* what;
    std::function<void(const TempFolder& folder)> stop;  // leaves the folder as a kill would
    const char* to;
    std::vector<std::string> after;                      // the names in the folder afterwards
    const char* holdingData;                             // the name that holds "data" afterwards
  };
  const Case cases[] = {
      {"a link made, the old name not yet removed",
       [](const TempFolder& folder) {
         stopInChild([&] {
           KilledCalls calls;
           moveByLink(folder / "from", folder / "to", calls);
         });
       },
       "to", {"to"}, "to"},
      {"a case-only move between its two steps",
       [](const TempFolder& folder) {
         stopInChild([&] {
           KilledCalls calls;
           moveThroughTemporary(folder / "from", folder / "FROM", calls);
         });
       },
       "FROM", {"FROM"}, "FROM"},
      {"a reservation made, the rename not",
       [](const TempFolder& folder) {
         stopInChild([&] {
           RefusingCalls calls;
           calls.refuseLinks = true;
           calls.afterReservation = [](const std::string&) { ::_exit(0); };
           moveByReservation(folder / "from", folder / "to", calls);
         });
       },
       "to", {"from"}, "from"},
      {"a move made whole", [](const TempFolder& folder) { ::rename((folder / "from").c_str(), (folder / "to").c_str()); },
       "to", {"to"}, "to"},
      {"a move never begun, an empty file of the user's at the target",
       [](const TempFolder& folder) { folder.write("to", ""); }, "to", {"from", "to"}, "from"},
      {"another file's temporary name, the move's own paths gone",
       [](const TempFolder& folder) {
         ::rename((folder / "from").c_str(), temporaryNameFor(folder / "other", 0).c_str());
       },
       "to", {fs::path(temporaryNameFor("other", 0)).filename().string()}, nullptr},
      {"two hard links the user made of another file",
       [](const TempFolder& folder) {
         folder.write("x", "x");
         ::link((folder / "x").c_str(), (folder / "y").c_str());
       },
       "y", {"from", "x", "y"}, "from"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    folder.write("from", "data");
    c.stop(folder);
    if (testing::Test::HasFatalFailure()) return;
    finishInterruptedMove(folder / "from", folder / c.to);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.after);
    if (c.holdingData != nullptr) {
      EXPECT_EQ(folder.read(c.holdingData), "data");
    }
  }
}

TEST(CaseOnlyRenameTest, NamesEqualIgnoringCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"a.txt", "A.TXT", true},
      {"Readme.md", "README.MD", true},
      {"\xC3\x84rger.txt", "\xC3\xA4RGER.txt", true},     // Ä and ä
      {"\xCE\xA3\xCE\xB9", "\xCF\x83\xCE\x99", true},     // Σι and σΙ
      {"\xEF\xBC\xA1", "\xEF\xBD\x81", true},             // fullwidth A and a
      {"\xE3\x81\x82", "\xE3\x82\xA2", false},            // hiragana and katakana a
      {"a.txt", "b.txt", false},
      {"a.txt", "a.txt ", false},
      {"a", "", false},
      {"\xFF" "a", "\xFF" "A", true},                     // a byte that is not UTF-8, then letters
      {"\xFF", "\xFE", false},
      {"\xC3", "\xC3\x84", false},                        // a cut sequence
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equalIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(equalIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

// On a file system that tells the two spellings apart, nothing is a folded spelling: two
// files under names that differ in case are two entries, and each stays.
TEST(CaseOnlyRenameTest, TwoListedSpellingsAreTwoEntries) {
  TempFolder folder;
  folder.write("a.txt", "lower");
  folder.makeFolder("other");
  EXPECT_FALSE(isFoldedSpelling(folder / "a.txt", folder / "A.txt"));  // no such target
  folder.write("A.txt", "upper");
  EXPECT_FALSE(isFoldedSpelling(folder / "a.txt", folder / "A.txt"));
  folder.write("other/A.txt", "elsewhere");
  EXPECT_FALSE(isFoldedSpelling(folder / "a.txt", folder / "other/A.txt"));
  EXPECT_EQ(moveFile(folder / "a.txt", folder / "A.txt"), EEXIST);
  EXPECT_EQ(folder.read("a.txt"), "lower");
  EXPECT_EQ(folder.read("A.txt"), "upper");
}

}  // namespace
}  // namespace tavisto
