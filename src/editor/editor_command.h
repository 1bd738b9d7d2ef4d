#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavisto {

/// The words the editor is started with: the editor path split by the shell's quoting rules
/// (no shell ever runs it), then the edit file's full path as the last argument. Nothing
/// when the editor path leaves a quote open.
std::optional<std::vector<std::string>> editorCommand(const std::string& editorPath,
                                                      const std::string& editFilePath);

/// Whether the words start a terminal emulator that runs the editor inside it (xterm -e vi), by
/// the program's name: asked to close, a terminal ends its editor at once, without letting it
/// ask about unsaved edits, so no close request goes to one.
bool runsInTerminal(const std::vector<std::string>& words);

}  // namespace tavisto
