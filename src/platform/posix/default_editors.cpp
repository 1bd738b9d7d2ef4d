/*
 * Picks three editor command lines by looking for each candidate's program in the folders of a
 * PATH value. Found candidates come first and missing ones fill up the rest, both in table order,
 * so there are three entries even where nothing is installed.
 */
#include "platform/default_editors.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string_view>

namespace tavisto {

namespace {

struct Candidate {
  std::string_view program;
  std::string_view path;
};

// Each of these keeps its process until its window closes, which the editor wait relies on.
constexpr std::array<Candidate, 5> kCandidates = {{
    {"gedit", "gedit --standalone"},
    {"kate", "kate --block"},
    {"mousepad", "mousepad --disable-server"},
    {"gnome-text-editor", "gnome-text-editor --standalone"},
    {"xterm", "xterm -e vi"},
}};

constexpr std::size_t kDefaultCount = 3;

// What the C library searches when PATH is not set.
constexpr const char* kPathWhenUnset = "/bin:/usr/bin";

// The regular-file test is needed because access() with X_OK also succeeds on a folder that may be
// searched.
bool isExecutableFile(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// An empty value still gets one pass, over the current folder; "a:" gets two, over "a" and then
// ".".
bool foundAlong(std::string_view pathVariable, std::string_view program) {
  for (;;) {
    std::size_t colon = pathVariable.find(':');
    std::string folder(pathVariable.substr(0, colon));
    if (folder.empty()) folder = ".";
    if (isExecutableFile(folder + "/" + std::string(program))) return true;
    if (colon == std::string_view::npos) return false;
    pathVariable.remove_prefix(colon + 1);
  }
}

}  // namespace

std::vector<std::string> defaultEditorPathsFor(const std::string& pathVariable) {
  std::vector<std::string> found;
  std::vector<std::string> missing;
  for (const Candidate& candidate : kCandidates) {
    (foundAlong(pathVariable, candidate.program) ? found : missing).emplace_back(candidate.path);
  }
  // With only xterm found, gedit and kate are added and the loop stops at three.
  for (std::string& path : missing) {
    if (found.size() >= kDefaultCount) break;
    found.push_back(std::move(path));
  }
  // Cuts the surplus when four or five were found; it never pads with empty strings while the
  // table holds at least kDefaultCount candidates.
  found.resize(kDefaultCount);
  return found;
}

const std::vector<std::string>& defaultEditorPaths() {
  static const std::vector<std::string> paths = [] {
    const char* pathVariable = ::getenv("PATH");
    return defaultEditorPathsFor(pathVariable != nullptr ? pathVariable : kPathWhenUnset);
  }();
  return paths;
}

}  // namespace tavisto
