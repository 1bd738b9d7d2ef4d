#include "editor/editor_command.h"

#include "platform/command_words.h"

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

}  // namespace tavisto
