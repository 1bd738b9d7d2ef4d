/*
 * Splits, cleans and extends paths as plain bytes, without asking the file system. The splitting
 * functions return views into the caller's bytes, so a result must not outlive the path it came
 * from. absolutePath() rebuilds a path from its components, and absoluteFolder() puts the closing
 * '/' back on that result. The two isAbsoluteAndClean tests apply the same rules without building
 * a string, so a change to the cleaning has to be made in both places.
 */
#include "core/path_parts.h"

#include <algorithm>

namespace tavisto {

namespace {
constexpr char kDelimiter = '/';
}

std::string_view folderPart(std::string_view path) {
  auto last = path.rfind(kDelimiter);
  if (last == std::string_view::npos) return {};
  return path.substr(0, last + 1);
}

std::string_view namePart(std::string_view path) {
  auto last = path.rfind(kDelimiter);
  if (last == std::string_view::npos) return path;
  return path.substr(last + 1);
}

bool liesIn(std::string_view path, std::string_view folder) {
  // The size test keeps the index in range and turns away the folder itself; the '/' test keeps
  // "/a/bc" out of "/a/b".
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == kDelimiter;
}

std::string withTrailingDelimiter(std::string_view path) {
  std::string result(path);
  if (result.empty() || result.back() != kDelimiter) result += kDelimiter;
  return result;
}

namespace {

// Appends the path's components but empty and "." ones, each after a '/'.
void appendComponents(std::string& result, std::string_view path) {
  while (!path.empty()) {
    const std::size_t end = std::min(path.find(kDelimiter), path.size());
    const std::string_view component = path.substr(0, end);
    // The last component has no '/' after it, so end + 1 would pass the end, which remove_prefix
    // does not allow.
    path.remove_prefix(std::min(end + 1, path.size()));
    if (component.empty() || component == ".") continue;
    result += kDelimiter;
    result += component;
  }
}

}  // namespace

std::string absolutePath(std::string_view path, std::string_view currentFolder) {
  if (path.empty()) return {};
  std::string result;
  result.reserve(currentFolder.size() + path.size() + 1);
  const bool relative = path.front() != kDelimiter;
  if (relative) appendComponents(result, currentFolder);
  appendComponents(result, path);
  // Each component was added behind a '/', so the first byte goes: "./a//b/" is gathered as "/a/b"
  // and returned as "a/b".
  if (relative && currentFolder.empty()) return result.empty() ? std::string(".") : result.substr(1);
  return result.empty() ? std::string(1, kDelimiter) : result;
}

bool isAbsoluteAndClean(std::string_view path) {
  if (path.empty() || path == "/") return true;
  if (path.front() != kDelimiter) return false;
  // A closing "/." has no '/' after it, so the search for "/./" below would miss it.
  if (path.back() == kDelimiter || path.ends_with("/.")) return false;
  return path.find("//") == std::string_view::npos && path.find("/./") == std::string_view::npos;
}

std::string absoluteFolder(std::string_view folder, std::string_view currentFolder) {
  // An empty path would come back empty from absolutePath() and then turn into "/", the root; "."
  // gives the current folder instead.
  return withTrailingDelimiter(absolutePath(folder.empty() ? std::string_view(".") : folder, currentFolder));
}

bool isAbsoluteAndCleanFolder(std::string_view folder) {
  if (folder == "/") return true;
  return folder.size() > 1 && folder.back() == kDelimiter && isAbsoluteAndClean(folder.substr(0, folder.size() - 1));
}

std::string_view extension(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  // The last dot may belong to a folder: in "dir.d/file" a '/' follows it, so the name has no
  // extension.
  if (name.find(kDelimiter, dot) != std::string_view::npos) return {};
  return name.substr(dot);
}

std::string_view nameWithoutExtension(std::string_view name) {
  return name.substr(0, name.size() - extension(name).size());
}

}  // namespace tavisto
