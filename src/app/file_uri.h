#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavisto {

/// The path bytes of a dropped local "file://" URI, percent-decoded byte for byte so that
/// names that are not valid text survive; nothing for other URIs and remote hosts.
std::optional<std::string> pathFromFileUri(std::string_view uri);

}  // namespace tavisto
