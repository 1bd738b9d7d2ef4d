#include "core/undo_history.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string_view>
#include <system_error>

#include "core/decimal_text.h"
#include "core/error.h"
#include "core/file_error.h"
#include "core/file_system.h"
#include "core/text.h"
#include "core/workspace.h"

namespace tavisto {

namespace {

constexpr std::string_view kOldSuffix = "_old.txt";
constexpr std::string_view kNewSuffix = "_new.txt";
constexpr int kNoSuchFile = static_cast<int>(std::errc::no_such_file_or_directory);
constexpr int kFileExists = static_cast<int>(std::errc::file_exists);
constexpr int kMaxCounter = 999;

void appendPadded(std::string& text, long long value, int width) {
  std::string digits;
  appendDecimal(digits, value);
  if (static_cast<int>(digits.size()) < width) text.append(static_cast<std::size_t>(width) - digits.size(), '0');
  text += digits;
}

// The present moment as "YYYYMMDD-HHMMSS-mmm" in UTC: names in this form sort by time.
std::string presentStamp() {
  using namespace std::chrono;
  const auto now = floor<milliseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss time{now - day};
  std::string stamp;
  appendPadded(stamp, static_cast<int>(date.year()), 4);
  appendPadded(stamp, static_cast<unsigned>(date.month()), 2);
  appendPadded(stamp, static_cast<unsigned>(date.day()), 2);
  stamp += '-';
  appendPadded(stamp, time.hours().count(), 2);
  appendPadded(stamp, time.minutes().count(), 2);
  appendPadded(stamp, time.seconds().count(), 2);
  stamp += '-';
  appendPadded(stamp, time.subseconds().count(), 3);
  return stamp;
}

// The history folder without its trailing '/', as a link at it is looked at.
std::string historyEntry(const Workspace& workspace) {
  std::string folder = workspace.undoHistoryFolder();
  folder.pop_back();
  return folder;
}

// The stamps of the history folder's files, each with whether both files of it are there;
// none when a link stands in the folder's place, which is never followed.
std::vector<std::pair<std::string, bool>> stampsIn(Workspace& workspace) {
  if (workspace.fs.isLink(historyEntry(workspace))) return {};
  std::set<std::string> olds;
  std::set<std::string> news;
  workspace.fs.listDirectory(workspace.undoHistoryFolder(), [&](std::string_view name) {
    if (name.size() <= kOldSuffix.size()) return;
    const std::string_view stamp = name.substr(0, name.size() - kOldSuffix.size());
    if (name.ends_with(kOldSuffix)) olds.emplace(stamp);
    if (name.ends_with(kNewSuffix)) news.emplace(stamp);
  });
  std::set<std::string> all = olds;
  all.insert(news.begin(), news.end());
  std::vector<std::pair<std::string, bool>> stamps;
  for (const std::string& stamp : all) stamps.emplace_back(stamp, olds.contains(stamp) && news.contains(stamp));
  return stamps;  // oldest first
}

UndoRecord recordFor(const Workspace& workspace, const std::string& stamp) {
  const std::string folder = workspace.undoHistoryFolder();
  return {stamp, folder + stamp + std::string(kOldSuffix), folder + stamp + std::string(kNewSuffix)};
}

}  // namespace

UndoRecord latestUndoRecord(const Workspace& workspace) {
  return {std::string(), workspace.undoOldPath(), workspace.undoNewPath()};
}

std::vector<UndoRecord> listUndoHistory(Workspace& workspace) {
  completeInterruptedSwap(workspace);
  std::vector<UndoRecord> records;
  for (const auto& [stamp, whole] : stampsIn(workspace)) {
    if (whole) records.push_back(recordFor(workspace, stamp));
  }
  std::reverse(records.begin(), records.end());
  return records;
}

void completeInterruptedSwap(Workspace& workspace) {
  FileSystem& fs = workspace.fs;
  auto isFile = [&fs](const std::string& path) { return fs.openFile(path).file != nullptr; };
  const std::string oldPath = workspace.undoOldPath();
  const std::string newPath = workspace.undoNewPath();
  const std::string nextOld = workspace.nextUndoOldPath();
  const std::string nextNew = workspace.nextUndoNewPath();

  // The record in place was moving into the history: its old side is kept under the newest
  // stamp, its new side is still in place.
  if (!isFile(oldPath) && isFile(newPath)) {
    const std::vector<std::pair<std::string, bool>> stamps = stampsIn(workspace);
    if (!stamps.empty() && !stamps.back().second) {
      const UndoRecord kept = recordFor(workspace, stamps.back().first);
      if (isFile(kept.oldPath) && !isFile(kept.newPath)) fs.moveFile(newPath, kept.newPath);
    }
  }
  // The run's new pair was moving into place.
  if (!isFile(oldPath) && !isFile(newPath)) {
    if (isFile(nextOld)) fs.moveFile(nextOld, oldPath);
    if (isFile(nextNew)) fs.moveFile(nextNew, newPath);
  } else if (isFile(oldPath) && !isFile(newPath) && !isFile(nextOld) && isFile(nextNew)) {
    fs.moveFile(nextNew, newPath);
  }
}

void createUndoHistoryFolder(Workspace& workspace) {
  FileSystem& fs = workspace.fs;
  const std::string folder = workspace.undoHistoryFolder();
  // A link in its place would have records written, and the oldest removed, wherever it
  // points: it is left as it is, and nothing is kept.
  if (fs.isLink(historyEntry(workspace))) {
    throw Error(fillText(translate("UndoHistory", "履歴フォルダ %1 がシンボリックリンクのため使えません。リンクを移すか削除してください"),
                         {historyEntry(workspace)}));
  }
  const int error = fs.createFolder(folder);
  if (error == 0 || (error == kFileExists && fs.isDirectory(folder))) return;
  throwFileError(fs, error == kFileExists ? static_cast<int>(std::errc::not_a_directory) : error);
}

bool keepInUndoHistory(Workspace& workspace, UndoRecord* kept) {
  return keepInUndoHistory(workspace, latestUndoRecord(workspace), kept);
}

bool keepInUndoHistory(Workspace& workspace, const UndoRecord& record, UndoRecord* keptAt) {
  FileSystem& fs = workspace.fs;
  createUndoHistoryFolder(workspace);
  // Two runs within one millisecond: the later one takes the next "~NNN" name, which sorts
  // after the plain one and the ones before it. A name taken (a clock set back) goes on to
  // the next.
  const std::vector<std::pair<std::string, bool>> before = stampsIn(workspace);
  const std::string base = presentStamp();
  int counter = 0;
  auto stampFor = [&base](int n) {
    std::string stamp = base;
    if (n > 0) {
      stamp += '~';
      appendPadded(stamp, n, 3);
    }
    return stamp;
  };
  while (counter < kMaxCounter && !before.empty() && stampFor(counter) <= before.back().first) ++counter;
  UndoRecord kept = recordFor(workspace, stampFor(counter));
  bool moved = false;
  for (;;) {
    const int error = fs.moveFile(record.oldPath, kept.oldPath);
    if (error == kFileExists && counter < kMaxCounter) {
      kept = recordFor(workspace, stampFor(++counter));
      continue;
    }
    if (error != 0 && error != kNoSuchFile) throwFileError(fs, error);
    moved = error == 0;
    break;
  }
  if (int error = fs.moveFile(record.newPath, kept.newPath); error != 0 && error != kNoSuchFile) {
    throwFileError(fs, error);
  } else {
    moved = moved || error == 0;
  }
  if (keptAt != nullptr) *keptAt = kept;
  return moved;
}

void pruneUndoHistory(Workspace& workspace) {
  FileSystem& fs = workspace.fs;
  std::vector<std::pair<std::string, bool>> stamps = stampsIn(workspace);
  for (std::size_t i = 0; i + kUndoHistorySize < stamps.size(); ++i) {
    const UndoRecord old = recordFor(workspace, stamps[i].first);
    fs.removeFile(old.oldPath);
    fs.removeFile(old.newPath);
  }
}

}  // namespace tavisto
