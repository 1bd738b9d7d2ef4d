#pragma once

#include <string>
#include <string_view>

namespace tavisto {

// Paths are bytes. '/' is the only delimiter: it is never part of a multi-byte character in
// any encoding a Linux locale uses, so a byte scan is exact.

/// Everything up to and including the last '/'; empty when there is none.
std::string_view folderPart(std::string_view path);
/// Everything after the last '/'; the whole path when there is none.
std::string_view namePart(std::string_view path);
/// The path with a '/' appended unless it already ends with one ("/" stays "/").
std::string withTrailingDelimiter(std::string_view path);
/// From the name's last '.' to its end when no '/' follows that dot; else empty.
/// A name whose only dot is its first byte is all extension.
std::string_view extension(std::string_view name);
/// The name before its extension (the whole name when the extension is empty).
std::string_view nameWithoutExtension(std::string_view name);

}  // namespace tavisto
