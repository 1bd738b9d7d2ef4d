#include "core/rename_run.h"

#include <memory>
#include <string>
#include <string_view>

#include "core/decimal_text.h"
#include "core/entry_list.h"
#include "core/file_system.h"
#include "core/journal.h"
#include "core/rename_check.h"
#include "core/rename_plan.h"
#include "core/user_interface.h"
#include "core/workspace.h"

namespace tavisto {

namespace {

constexpr std::string_view kUnchangedMark = "  △変更無し";
constexpr std::string_view kDoneMark = "  ○";
constexpr std::string_view kFailedMark = "×変更失敗";
constexpr std::string_view kConfirmText = "ファイル名を一括更新します。よろしいですか?";

// The confirmation's text: with rows that will fail, a second paragraph counts them.
std::string confirmation(Workspace& workspace, const RenamePlan& plan) {
  std::string text(kConfirmText);
  RenameCheck check(plan);
  const std::unique_ptr<PathProbe> probe = workspace.fs.openPathProbe();
  check.lookOnDisk(*probe, plan.entryCount());
  const RenameCheck::Counts& counts = check.counts();
  if (counts.problems == 0) return text;
  const auto group = [&](ProblemGroup which) { return counts.groups[static_cast<std::size_t>(which)]; };
  text += "\n\nこのうち ";
  appendDecimal(text, counts.problems);
  text += " 件は変更できません (既に存在=";
  appendDecimal(text, group(ProblemGroup::Exists));
  text += ", 重複=";
  appendDecimal(text, group(ProblemGroup::Duplicate));
  text += ", 入れ替え・循環=";
  appendDecimal(text, group(ProblemGroup::Order));
  text += ", その他=";
  appendDecimal(text, group(ProblemGroup::Other));
  text += ")";
  return text;
}

}  // namespace

int ExecuteRename(Workspace& workspace) {
  EntryList& entries = workspace.entries;
  UserInterface& ui = workspace.ui;
  FileSystem& fs = workspace.fs;

  const RenamePlan plan(workspace);
  if (!ui.option(Option::ConfigConfilmNameEdit) &&
      !ui.askOkCancel(confirmation(workspace, plan), "ファイル名更新確認")) {
    ui.setStatusText("処理中断 ( ファイル名更新確認に対する、ユーザによる中断 )");
    return 0;
  }

  Journal journal(workspace);

  const int n = plan.entryCount();
  int unchanged = 0;
  int successes = 0;
  int errors = 0;
  std::string oldPath;
  std::string newPath;
  const std::string progressStart = "ファイル名変更中... ( ";
  std::string progress;
  for (int i = 1; i <= n; ++i) {
    const RowCheck action = plan.action(i);
    if (action == RowCheck::Unchanged) {
      entries.setCell(EDIT_STATE, i, kUnchangedMark);
      ++unchanged;
      continue;
    }
    progress.assign(progressStart);
    appendDecimal(progress, i);
    progress += " )";
    ui.setStatusText(progress);

    // A refused row is never moved: its name is one the system or the undo files cannot
    // carry, or one of the program's own files.
    if (isRefusal(action)) {
      entries.setCell(EDIT_STATE, i, kFailedMark);
      ui.showFailureReason(i, rowCheckText(action));
      ++errors;
      continue;
    }
    oldPath.clear();
    plan.oldPath(i).appendTo(oldPath);
    newPath.clear();
    plan.newPath(i).appendTo(newPath);
    if (const int error = fs.moveFile(oldPath, newPath); error != 0) {
      entries.setCell(EDIT_STATE, i, kFailedMark);
      ui.showFailureReason(i, fs.moveErrorText(error));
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
