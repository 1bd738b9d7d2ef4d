/*
 * Gives a test its own scratch directory on disk, with helpers that take names relative to it; the
 * directory lives exactly as long as the object.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace tavisto {

/// A fresh folder under the system's temporary folder for one test, removed afterwards.
/// path() ends with '/'.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
      auto candidate = base / ("tavisto-test-" + std::to_string(random()));
      // False means the name already exists, so another number is tried; other failures throw.
      if (std::filesystem::create_directory(candidate)) {
        m_path = candidate.string() + "/";
        break;
      }
    }
  }
  // A copy's destructor would delete the folder while the original still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing filesystem_error from the
    // destructor.
    std::filesystem::remove_all(m_path, ignored);
  }

  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + name; }

  void write(const std::string& name, const std::string& bytes) const {
    // Replaces existing content; parent folders must already exist, see makeFolder().
    std::ofstream(m_path + name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(m_path + name, std::ios::binary);
    std::ostringstream out;
    // A missing file yields an empty string, just like an empty one.
    out << in.rdbuf();
    return out.str();
  }
  bool exists(const std::string& name) const {
    // symlink_status doesn't follow links, so a dangling symlink counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(m_path + name));
  }
  void makeFolder(const std::string& name) const { std::filesystem::create_directories(m_path + name); }

 private:
  std::string m_path;
};

}  // namespace tavisto
