#include "editor/editor_command.h"

#include "platform/command_words.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/path_parts.h"

namespace tavisto {

std::optional<std::vector<std::string>> editorCommand(const std::string& editorPath,
                                                      const std::string& editFilePath) {
  auto words = splitCommandWords(editorPath);
  if (!words) return std::nullopt;
  // Without a program the edit file itself would be run: leave the words empty instead.
  if (words->empty()) return words;
  words->push_back(editFilePath);
  return words;
}

bool runsInTerminal(const std::vector<std::string>& words) {
  // The terminal emulators of the desktops Debian offers, and the names Debian gives the
  // user's choice of one.
  static constexpr std::array<std::string_view, 24> kTerminals = {
      "x-terminal-emulator", "xterm", "uxterm", "koi8rxterm", "lxterm", "rxvt", "urxvt", "rxvt-unicode",
      "gnome-terminal", "gnome-terminal.wrapper", "konsole", "xfce4-terminal", "mate-terminal", "lxterminal",
      "qterminal", "terminator", "tilix", "alacritty", "kitty", "foot", "footclient", "wezterm", "st",
      "kgx"};
  if (words.empty()) return false;
  const std::string_view program = namePart(words.front());
  return std::find(kTerminals.begin(), kTerminals.end(), program) != kTerminals.end();
}

}  // namespace tavisto
