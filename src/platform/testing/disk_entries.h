#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace tavisto {

// Looks at entries on the real disk, for the tests of moves.

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads in whole blocks: the tests read files of many megabytes, and a loop over single bytes
// takes seconds in an unoptimised build.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

/// How many entries the folder holds.
inline std::size_t entriesIn(const std::string& folder) {
  namespace fs = std::filesystem;
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

inline std::string linkTarget(const std::string& path) { return std::filesystem::read_symlink(path).string(); }

/// lstat of an entry that must exist.
inline struct stat statOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

}  // namespace tavisto
