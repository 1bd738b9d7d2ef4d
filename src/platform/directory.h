#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavisto {

/// Whether path names an existing folder; links are followed, so a link to a folder counts.
bool isDirectory(const std::string& path);

/// Calls visit for every entry of the folder but "." and "..", dot files, sockets and fifos
/// included, in the order the file system gives them. False when the folder cannot be opened.
bool listDirectory(const std::string& folder, const std::function<void(std::string_view)>& visit);

}  // namespace tavisto
