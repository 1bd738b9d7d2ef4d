#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tavisto {

/// The check items of the Settings menu. Each is read at the moment it is needed. The comment
/// says what the option means when it is ticked.
enum class Option {
  ConfigAfterQuitJustChange,  // the rename run starts as soon as the editor has ended
  ConfigNoDirEdit,            // folder paths are edited too, not only names
  ConfigExRunQuit,            // the program quits after the automatic rename run
  ConfigQuitEditorQuit,       // closing the program asks the started editor to close
  ConfigNotExtension,         // extensions stay out of the edit file and are put back on reading
  ConfigInDirectory,          // a passed folder stands for the entries directly inside it
  ConfigConfilmNameEdit,      // NO confirmation box before a rename run
  ConfigConfilmRunQuitError,  // no automatic quit after a rename run in which a rename failed
  OrderSafeRename,            // the rename run orders its moves so that swaps, chains and cycles succeed
  Count,                      // not an option: the number of options
};

inline constexpr int kOptionCount = static_cast<int>(Option::Count);

/// Everything the program knows of one option besides its menu label: the settings file, the
/// menu and the rename check all read it from here.
struct OptionInfo {
  Option option;
  std::string_view key;       // its key in the settings file's section "BasicSetting"
  std::string_view itemName;  // the object name of its check item in the Settings menu
  bool rechecks;              // whether ticking or unticking it runs the rename check again
  bool byDefault;             // its value when the settings file holds none
};

/// One row per option, in the order in which the settings file holds them.
inline constexpr std::array<OptionInfo, kOptionCount> kOptions = {{
    {Option::ConfigNoDirEdit, "NoDirEdit", "ConfigNoDirEdit", true, false},
    {Option::ConfigAfterQuitJustChange, "AfterQuitJustChange", "ConfigAfterQuitJustChange", false, false},
    {Option::ConfigExRunQuit, "ExRunQuit", "ConfigExRunQuit", false, false},
    {Option::ConfigQuitEditorQuit, "QuitEditorQuit", "ConfigQuitEditorQuit", false, false},
    {Option::ConfigNotExtension, "NotExtension", "ConfigNotExtension", false, false},
    {Option::ConfigInDirectory, "InDirectory", "ConfigInDirectory", false, false},
    {Option::ConfigConfilmNameEdit, "ConfilmNameEdit", "ConfigConfilmNameEdit", false, false},
    {Option::ConfigConfilmRunQuitError, "ConfilmRunQuitError", "ConfigConfilmRunQuitError", false, false},
    {Option::OrderSafeRename, "OrderSafeRename", "OrderSafeRename", true, false},
}};

/// The row of kOptions that describes the option; the option must be a real one (not Count).
constexpr const OptionInfo& optionInfo(Option option) {
  for (const OptionInfo& info : kOptions) {
    if (info.option == option) return info;
  }
  return kOptions[0];  // unreachable: the static_assert below finds every option a row
}

namespace detail {
// True when every option has exactly one row, with a key and an item name that no other row
// has: two options under one key would overwrite each other in the settings file.
constexpr bool oneRowPerOption() {
  for (int option = 0; option < kOptionCount; ++option) {
    int rows = 0;
    for (const OptionInfo& info : kOptions) {
      if (static_cast<int>(info.option) == option && !info.key.empty() && !info.itemName.empty()) ++rows;
    }
    if (rows != 1) return false;
  }
  for (std::size_t a = 0; a < kOptions.size(); ++a) {
    for (std::size_t b = a + 1; b < kOptions.size(); ++b) {
      if (kOptions[a].key == kOptions[b].key || kOptions[a].itemName == kOptions[b].itemName) return false;
    }
  }
  return true;
}
}  // namespace detail
static_assert(detail::oneRowPerOption(), "kOptions describes every option once, each under its own names");

/// Every option at its default, indexed by static_cast<std::size_t>(Option).
constexpr std::array<bool, kOptionCount> defaultOptions() {
  std::array<bool, kOptionCount> values{};
  for (const OptionInfo& info : kOptions) values[static_cast<std::size_t>(info.option)] = info.byDefault;
  return values;
}

/// The run-state word. A running editor wait stops at its next poll once the word is above 1.
enum RunState : int {
  rsNormal = 0,    // a close saves the settings
  rsNoSave = 1,    // close without saving
  rsStopWait = 2,  // stop waiting for the editor
  rsClosing = 9,   // the window is closing
};

}  // namespace tavisto
