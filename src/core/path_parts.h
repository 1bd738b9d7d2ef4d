#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavisto {

/// The longest path the system takes, in bytes with the closing zero (PATH_MAX); no line
/// longer than it can name a file.
inline constexpr std::size_t kLongestPath = 4096;

// Paths are bytes. '/' is the only delimiter: it is never part of a multi-byte character in
// any encoding a Linux locale uses, so a byte scan is exact.

/// Everything up to and including the last '/'; empty when there is none.
std::string_view folderPart(std::string_view path);
/// Everything after the last '/'; the whole path when there is none.
std::string_view namePart(std::string_view path);
/// Whether path lies inside folder (given without its trailing '/'), as bytes.
bool liesIn(std::string_view path, std::string_view folder);
/// The path with a '/' appended unless it already ends with one ("/" stays "/").
std::string withTrailingDelimiter(std::string_view path);
/// The path made absolute without asking the file system: a relative path is taken in
/// currentFolder (itself absolute); "." components and repeated '/' go, and so does a
/// trailing '/', so that "dir/" names the folder itself ("/" stays "/"). ".." and symbolic
/// links stay as they are. An empty path stays empty, and so a relative path stays
/// relative (but cleaned) when currentFolder is empty.
std::string absolutePath(std::string_view path, std::string_view currentFolder);
/// Whether absolutePath would give the path back as it is; a quick test for long lists.
bool isAbsoluteAndClean(std::string_view path);
/// A path's folder part (empty, or ending in '/') made absolute with its trailing '/': an
/// empty folder part is the current folder.
std::string absoluteFolder(std::string_view folder, std::string_view currentFolder);
/// Whether absoluteFolder would give the folder part back as it is.
bool isAbsoluteAndCleanFolder(std::string_view folder);
/// From the name's last '.' to its end when no '/' follows that dot; else empty.
/// A name whose only dot is its first byte is all extension.
std::string_view extension(std::string_view name);
/// The name before its extension (the whole name when the extension is empty).
std::string_view nameWithoutExtension(std::string_view name);

}  // namespace tavisto
