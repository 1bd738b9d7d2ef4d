#pragma once

#include <string>

namespace tavisto {

class FileSystem;

/// Ends the operation with the message for a failed file operation: pattern, a text in the
/// user's language whose place %1 takes the system's text for the error.
[[noreturn]] void throwFileError(FileSystem& fs, int error, const std::string& pattern);
/// The same with the message for any failed file operation.
[[noreturn]] void throwFileError(FileSystem& fs, int error);

}  // namespace tavisto
