#pragma once

#include <string>

namespace tavisto {

/// Moves a file or folder from one path to another and never replaces an existing target.
/// Returns 0, or the error number of the failure (EEXIST when the target exists).
int moveFile(const std::string& from, const std::string& to);

}  // namespace tavisto
