#pragma once

#include <string>

namespace tavisto {

/// Opens the folder when it is a real folder (not a link to one) owned by the user and closed
/// to everyone else, so that no other user can have put anything inside: its descriptor, or
/// -1 with errno set (EPERM for a folder of another user or open to others).
int openOwnClosedFolder(const std::string& path);

}  // namespace tavisto
