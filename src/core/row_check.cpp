#include "core/row_check.h"

namespace tavisto {

ProblemGroup problemGroup(RowCheck kind) {
  switch (kind) {
    case RowCheck::TargetExists:
      return ProblemGroup::Exists;
    case RowCheck::DuplicateTarget:
    case RowCheck::SourceMovedEarlier:
      return ProblemGroup::Duplicate;
    case RowCheck::ChainOrder:
    case RowCheck::Cycle:
      return ProblemGroup::Order;
    default:
      return ProblemGroup::Other;
  }
}

std::string_view rowCheckText(RowCheck kind) {
  switch (kind) {
    case RowCheck::Unchanged:
      return "変更無し";
    case RowCheck::EmptyName:
      return "変更後の名前が空です";
    case RowCheck::DotName:
      return "「.」と「..」は名前に使えません";
    case RowCheck::SlashInName:
      return "名前だけを変更する設定では、名前に「/」は使えません";
    case RowCheck::NulInPath:
      return "名前にNUL文字 (バイト0) があります";
    case RowCheck::NameTooLong:
      return "名前が255バイトを超えています";
    case RowCheck::PathTooLong:
      return "パスが長すぎます";
    case RowCheck::OwnFile:
      return "Tavisto自身のファイルです";
    case RowCheck::Unrecordable:
      return "Undoファイルに記録できない文字があります";
    case RowCheck::SourceMissing:
      return "変更前のファイルがありません";
    case RowCheck::SourceMovedEarlier:
      return "前の行で同じファイルを変更します";
    case RowCheck::TargetFolderMissing:
      return "変更後のフォルダがありません";
    case RowCheck::DuplicateTarget:
      return "他の行と同じ変更後の名前です";
    case RowCheck::ChainOrder:
      return "後の行で変更するファイルの名前です (行の順では変更できません)";
    case RowCheck::Cycle:
      return "入れ替え・循環になっています (行の順では変更できません)";
    case RowCheck::TargetExists:
      return "既に存在するファイル名です";
    case RowCheck::Copy:
      return "別のファイルシステムへ移動します (コピーしてから元を削除)";
    case RowCheck::Rename:
      return "変更します";
  }
  return {};
}

}  // namespace tavisto
