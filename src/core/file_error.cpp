/*
 * Raises an Error whose message is a pattern filled with the file system's text for the error
 * number; the overload without a pattern supplies a general one.
 */
#include "core/file_error.h"

#include "core/error.h"
#include "core/file_system.h"
#include "core/text.h"

namespace tavisto {

void throwFileError(FileSystem& fs, int error, const std::string& pattern) {
  throw Error(fillText(pattern, {fs.errorText(error)}));
}

void throwFileError(FileSystem& fs, int error) {
  throwFileError(fs, error, translate("FileError", "ファイルの操作に失敗しました (%1)"));
}

}  // namespace tavisto
