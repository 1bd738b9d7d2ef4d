#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/entry_list.h"
#include "core/options.h"

namespace tavisto {

class IniFile;

/// The width of each column when the settings file holds none.
inline constexpr std::array<int, kColumnCount> kDefaultColumnWidths{30, 100, 100, 100, 100, 100};
static_assert(kDefaultColumnWidths[kColumnCount - 1] > 0, "a default width for every column");

/// Everything the settings file keeps from one run to the next, with its defaults.
struct Settings {
  int historyCapacity = 10;
  std::vector<std::string> editorHistory;  // most recent first; item 0 is the current path
  std::array<bool, kOptionCount> options = defaultOptions();  // indexed by static_cast<std::size_t>(Option)
  int windowState = 0;  // 1 maximised, 2 minimised, anything else neither
  int left = 100, top = 100, width = 544, height = 399;
  std::array<int, kColumnCount> columnWidths = kDefaultColumnWidths;
  std::array<bool, kColumnCount> columnWidthStored{};  // read only: whether the file held the width
  int splitterTop = 250;  // the grid's height: the splitter's distance from the client top
};

/// Reads the settings: a capacity of 0 or below is 10; the stored paths below the capacity,
/// closing up over empty or missing ones; the default editor paths when none is stored,
/// whatever the capacity. Every other value as stored, or its default.
Settings readSettings(const IniFile& file, const std::vector<std::string>& defaultEditorPaths);

/// Rewrites the sections "BasicSetting" and "Form" whole: every history item (also those
/// beyond the capacity) in double quotes, WindowState only as 1 or 2. Other text stays.
void writeSettings(IniFile& file, const Settings& settings);

/// readSettings on the file at path; never fails.
Settings loadSettingsFile(const std::string& path, const std::vector<std::string>& defaultEditorPaths);
/// writeSettings into the file at path and saves it. Throws Error("<path> に書き込めません")
/// when it cannot be written; the old file then stays as it was.
void saveSettingsFile(const std::string& path, const Settings& settings);

}  // namespace tavisto
