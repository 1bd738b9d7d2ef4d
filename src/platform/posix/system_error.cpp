/*
 * Turns error numbers into text for the user. moveErrorText picks a translated sentence for the
 * usual reasons a move fails and leaves the rest to systemErrorText, which shortens and trims the
 * system's own message.
 */
#include "platform/system_error.h"

#include <errno.h>
#include <string.h>

#include "core/text.h"

namespace tavisto {

std::string systemErrorText(int error) {
  char buffer[512];
  // The GNU strerror_r returns the text, which may or may not live in the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  std::string result(text != nullptr ? text : "");
  // If bytes 255 and 256 form one character, byte 256 is a continuation byte, so the cut steps
  // back to 255 and drops both.
  if (result.size() > 256) {
    // Never leave half a multi-byte character at the cut.
    std::size_t cut = 256;
    while (cut > 0 && (static_cast<unsigned char>(result[cut]) & 0xC0) == 0x80) --cut;
    result.resize(cut);
  }
  while (!result.empty()) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and the end of
    // a UTF-8 message would be trimmed as if it were control characters.
    auto last = static_cast<unsigned char>(result.back());
    if (last > ' ' && last != '.' && last != 0x7F) break;
    result.pop_back();
  }
  return result;
}

bool isTargetTaken(int error) { return error == EEXIST || error == ENOTEMPTY; }

std::string moveErrorText(int error) {
  switch (error) {
    case EEXIST:
    case ENOTEMPTY:
      return translate("SystemError", "変更後の名前のファイルかフォルダが既にあります");
    case ENOENT:
      return translate("SystemError", "変更前のファイルか変更後のフォルダが見つかりません");
    case ENOTDIR:
      return translate("SystemError", "パスの途中にフォルダでないものがあります");
    case EACCES:
    case EPERM:
      return translate("SystemError", "アクセスが拒否されました");
    case EBUSY:
      return translate("SystemError", "使用中のため変更できません");
    case EROFS:
      return translate("SystemError", "読み取り専用のファイルシステムです");
    case ENAMETOOLONG:
      return translate("SystemError", "名前かパスが長すぎます");
    case EINVAL:
      return translate("SystemError", "フォルダをその中へは移動できないか、この名前は使えません");
    case ENOSPC:
      return translate("SystemError", "ディスクの空きが足りません");
    default:
      return systemErrorText(error);
  }
}

}  // namespace tavisto
