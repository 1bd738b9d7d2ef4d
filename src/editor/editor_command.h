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

}  // namespace tavisto
