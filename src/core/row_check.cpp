/*
 * Maps the result of a row's check to the group it is counted in and to the sentence shown for it.
 * Both functions are plain switches over the enum and keep no state. The sentences pass through
 * translate(), so they come out in Japanese until a translator is set. The translator receives the
 * literal itself, so rewording one here changes what it is asked for.
 */
#include "core/row_check.h"

#include "core/text.h"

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
    // Takes the refusals and the remaining failures such as SourceMissing, but also Unchanged,
    // Copy and Rename: a caller that counts failures must filter with isProblem() first.
    default:
      return ProblemGroup::Other;
  }
}

std::string rowCheckText(RowCheck kind) {
  switch (kind) {
    case RowCheck::Unchanged:
      return translate("RowCheck", "変更無し");
    case RowCheck::EmptyName:
      return translate("RowCheck", "変更後の名前が空です");
    case RowCheck::DotName:
      return translate("RowCheck", "「.」と「..」は名前に使えません");
    case RowCheck::SlashInName:
      return translate("RowCheck", "名前だけを変更する設定では、名前に「/」は使えません");
    case RowCheck::NulInPath:
      return translate("RowCheck", "名前にNUL文字 (バイト0) があります");
    case RowCheck::NameTooLong:
      return translate("RowCheck", "名前が255バイトを超えています");
    case RowCheck::PathTooLong:
      return translate("RowCheck", "パスが長すぎます");
    case RowCheck::OwnFile:
      return translate("RowCheck", "Tavisto自身のファイルです");
    case RowCheck::OwnFolder:
      return translate("RowCheck", "Tavistoのプログラムフォルダか、それを含むフォルダです");
    case RowCheck::Unrecordable:
      return translate("RowCheck", "Undoファイルに記録できない文字があります");
    case RowCheck::SourceMissing:
      return translate("RowCheck", "変更前のファイルがありません");
    case RowCheck::SourceMovedEarlier:
      return translate("RowCheck", "前の行で同じファイルを変更します");
    case RowCheck::TargetFolderMissing:
      return translate("RowCheck", "変更後のフォルダがありません");
    case RowCheck::IntoItself:
      return translate("RowCheck", "フォルダをそれ自身の中へは移動できません");
    case RowCheck::DuplicateTarget:
      return translate("RowCheck", "他の行と同じ変更後の名前です");
    case RowCheck::ChainOrder:
      return translate("RowCheck", "後の行で変更するファイルの名前です (行の順では変更できません)");
    case RowCheck::Cycle:
      return translate("RowCheck", "入れ替え・循環になっています (行の順では変更できません)");
    case RowCheck::TargetExists:
      return translate("RowCheck", "既に存在するファイル名です");
    case RowCheck::Copy:
      return translate("RowCheck", "別のファイルシステムへ移動します (コピーしてから元を削除)");
    case RowCheck::Rename:
      return translate("RowCheck", "変更します");
  }
  // Reached only by a value that is no enumerator. As the switch has no default, compilers that
  // warn about unhandled enumerators point out a new kind without a text.
  return {};
}

}  // namespace tavisto
