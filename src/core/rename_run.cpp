#include "core/rename_run.h"

#include <string>
#include <string_view>

#include "core/decimal_text.h"
#include "core/entry_list.h"
#include "core/file_system.h"
#include "core/journal.h"
#include "core/user_interface.h"
#include "core/workspace.h"

namespace tavisto {

namespace {

constexpr std::string_view kUnchangedMark = "  △変更無し";
constexpr std::string_view kDoneMark = "  ○";
constexpr std::string_view kFailedMark = "×変更失敗";

// A journal line must read back as the same path: the line reader ends a line at LF, drops
// every CR and ends a line's text at a byte 26.
bool fitsOnOneLine(std::string_view path) {
  return path.find_first_of(std::string_view("\n\r\x1a", 3)) == std::string_view::npos;
}

}  // namespace

int ExecuteRename(Workspace& workspace) {
  EntryList& entries = workspace.entries;
  UserInterface& ui = workspace.ui;
  FileSystem& fs = workspace.fs;

  if (!ui.option(Option::ConfigConfilmNameEdit) &&
      !ui.askOkCancel("ファイル名を一括更新します。よろしいですか?", "ファイル名更新確認", DefaultAnswer::Ok)) {
    ui.setStatusText("処理中断 ( ファイル名更新確認に対する、ユーザによる中断 )");
    return 0;
  }

  Journal journal(workspace);

  const int n = entries.entryCount();
  int unchanged = 0;
  int successes = 0;
  int errors = 0;
  std::string oldPath;
  std::string newPath;
  const std::string progressStart = "ファイル名変更中... ( ";
  std::string progress;
  for (int i = 1; i <= n; ++i) {
    oldPath.assign(entries.cell(DIR_PATH, i));
    oldPath += entries.cell(FILE_NAME, i);
    newPath.assign(entries.cell(ui.option(Option::ConfigNoDirEdit) ? DIR_PATH_AFTER : DIR_PATH, i));
    newPath += entries.cell(FILE_NAME_AFTER, i);

    if (oldPath == newPath) {
      entries.setCell(EDIT_STATE, i, kUnchangedMark);
      ++unchanged;
      continue;
    }
    progress.assign(progressStart);
    appendDecimal(progress, i);
    progress += " )";
    ui.setStatusText(progress);

    // A path that the journal cannot carry is never moved: its undo line would name
    // another file. Nor is a file of the program's own.
    const bool moved = fitsOnOneLine(oldPath) && fitsOnOneLine(newPath) && !workspace.isOwnFile(oldPath) &&
                       !workspace.isOwnFile(newPath) && fs.moveFile(oldPath, newPath) == 0;
    if (!moved) {
      entries.setCell(EDIT_STATE, i, kFailedMark);
      ++errors;
      continue;
    }
    // The move is done whatever the journal says next, so the row shows it as done.
    entries.setCell(EDIT_STATE, i, kDoneMark);
    ++successes;
    journal.record(oldPath, newPath);
  }

  ui.processEvents();
  journal.finish();

  std::string summary = "処理完了 総数=" + std::to_string(n);
  ui.setStatusText(summary);
  if (errors > 0) {
    summary += "  変換エラー=" + std::to_string(errors);
    ui.setStatusText(summary);
  }
  summary += "  成功=" + std::to_string(successes);
  ui.setStatusText(summary);
  summary += "  変更無し=" + std::to_string(unchanged);
  ui.setStatusText(summary);
  return errors;
}

}  // namespace tavisto
