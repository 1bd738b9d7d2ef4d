#include "settings/settings.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>
#include <string_view>
#include <utility>

#include "settings/ini_file.h"

namespace tavisto {

namespace {

constexpr std::string_view kBasic = "BasicSetting";
constexpr std::string_view kForm = "Form";
constexpr std::string_view kHistoryCount = "Editor_ItemCount";
constexpr std::string_view kHistoryItem = "EditorPath_Item";

std::string columnKey(std::size_t column) { return "STG_ColWidths_" + std::string(kColumnNames[column]); }

// The place k of a key named kHistoryItem followed by k in decimal (no sign, no leading
// zero), or -1 when the key is none of them or its place is not below the capacity.
long long historyPlace(std::string_view key, int capacity) {
  if (key.size() <= kHistoryItem.size()) return -1;
  auto same = [](char a, char b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  };
  if (!std::equal(kHistoryItem.begin(), kHistoryItem.end(), key.begin(), same)) return -1;
  std::string_view digits = key.substr(kHistoryItem.size());
  if (digits.size() > 1 && digits.front() == '0') return -1;
  long long place = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    place = place * 10 + (c - '0');
    if (place >= capacity) return -1;
  }
  return place;
}

// The stored paths in the order of their places 0 to capacity - 1, skipping empty ones. The
// keys are gathered from the file rather than asked for one place after another, so that a
// huge capacity costs no more than the file's own size.
std::vector<std::string> readHistory(const IniFile& file, int capacity) {
  std::map<long long, std::string> byPlace;
  file.forEachKey(kBasic, [&](std::string_view key, const std::string& value) {
    long long place = historyPlace(key, capacity);
    if (place >= 0 && !value.empty()) byPlace.try_emplace(place, value);
  });
  std::vector<std::string> history;
  history.reserve(byPlace.size());
  for (auto& [place, path] : byPlace) history.push_back(std::move(path));
  return history;
}

}  // namespace

Settings readSettings(const IniFile& file, const std::vector<std::string>& defaultEditorPaths) {
  Settings settings;
  settings.historyCapacity = file.readInteger(kBasic, kHistoryCount, 0);
  if (settings.historyCapacity <= 0) settings.historyCapacity = 10;
  settings.editorHistory = readHistory(file, settings.historyCapacity);
  if (settings.editorHistory.empty()) settings.editorHistory = defaultEditorPaths;
  for (const OptionInfo& option : kOptions) {
    settings.options[static_cast<std::size_t>(option.option)] = file.readBool(kBasic, option.key, option.byDefault);
  }

  settings.left = file.readInteger(kForm, "Main_Left", settings.left);
  settings.top = file.readInteger(kForm, "Main_Top", settings.top);
  settings.width = file.readInteger(kForm, "Main_Width", settings.width);
  settings.height = file.readInteger(kForm, "Main_Height", settings.height);
  for (std::size_t column = 0; column < kColumnNames.size(); ++column) {
    constexpr int kMissing = std::numeric_limits<int>::min();
    const int stored = file.readInteger(kForm, columnKey(column), kMissing);
    settings.columnWidthStored[column] = stored != kMissing;
    if (stored != kMissing) settings.columnWidths[column] = stored;
  }
  settings.splitterTop = file.readInteger(kForm, "SPL_Main_Horizontal", settings.splitterTop);
  settings.windowState = file.readInteger(kForm, "WindowState", 0);
  return settings;
}

void writeSettings(IniFile& file, const Settings& settings) {
  file.eraseSection(kBasic);
  file.writeInteger(kBasic, kHistoryCount, settings.historyCapacity);
  int place = 0;
  for (const std::string& path : settings.editorHistory) {
    // A line cannot hold a line break: such a path would come back as another one.
    if (path.find_first_of("\r\n") != std::string::npos) continue;
    file.writeString(kBasic, std::string(kHistoryItem) + std::to_string(place++), "\"" + path + "\"");
  }
  for (const OptionInfo& option : kOptions) {
    file.writeBool(kBasic, option.key, settings.options[static_cast<std::size_t>(option.option)]);
  }

  file.eraseSection(kForm);
  if (settings.windowState == 1 || settings.windowState == 2) {
    file.writeInteger(kForm, "WindowState", settings.windowState);
  }
  file.writeInteger(kForm, "Main_Left", settings.left);
  file.writeInteger(kForm, "Main_Top", settings.top);
  file.writeInteger(kForm, "Main_Width", settings.width);
  file.writeInteger(kForm, "Main_Height", settings.height);
  for (std::size_t column = 0; column < kColumnNames.size(); ++column) {
    file.writeInteger(kForm, columnKey(column), settings.columnWidths[column]);
  }
  file.writeInteger(kForm, "SPL_Main_Horizontal", settings.splitterTop);
}

Settings loadSettingsFile(const std::string& path, const std::vector<std::string>& defaultEditorPaths) {
  return readSettings(IniFile::load(path), defaultEditorPaths);
}

void saveSettingsFile(const std::string& path, const Settings& settings) {
  IniFile file = IniFile::load(path);
  writeSettings(file, settings);
  file.save();
}

}  // namespace tavisto
