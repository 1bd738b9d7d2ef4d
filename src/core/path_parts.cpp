#include "core/path_parts.h"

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

std::string withTrailingDelimiter(std::string_view path) {
  std::string result(path);
  if (result.empty() || result.back() != kDelimiter) result += kDelimiter;
  return result;
}

std::string_view extension(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  if (name.find(kDelimiter, dot) != std::string_view::npos) return {};
  return name.substr(dot);
}

std::string_view nameWithoutExtension(std::string_view name) {
  return name.substr(0, name.size() - extension(name).size());
}

}  // namespace tavisto
