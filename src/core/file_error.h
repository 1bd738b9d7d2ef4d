#pragma once

#include <string_view>

namespace tavisto {

class FileSystem;

inline constexpr std::string_view kFileOperationFailed = "ファイルの操作に失敗しました (";

/// Ends the operation with the message for a failed file operation: the beginning given,
/// then the system's text for the error and a closing bracket.
[[noreturn]] void throwFileError(FileSystem& fs, int error, std::string_view beginning = kFileOperationFailed);

}  // namespace tavisto
