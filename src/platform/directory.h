#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavisto {

/// Whether path names an existing folder; links are followed, so a link to a folder counts.
bool isDirectory(const std::string& path);

/// Whether path names a symbolic link itself (not followed).
bool isLink(const std::string& path);

/// Calls visit for every entry of the folder but "." and "..", dot files, sockets and fifos
/// included, in the order the file system gives them. False when the folder cannot be opened.
bool listDirectory(const std::string& folder, const std::function<void(std::string_view)>& visit);

/// Creates a folder with mode 0777 less the umask; 0 or the error number (EEXIST when the
/// path is taken).
int createFolder(const std::string& path);

/// Removes a file, never a folder; 0 or the error number.
int removeFile(const std::string& path);

/// Renames a file onto another, replacing the file there in one step (rename(2)); 0 or the
/// error number. Only for the program's own files.
int moveOnto(const std::string& from, const std::string& to);

/// 0 when nothing the system shows stops moving the entry at path (nor, for a folder, moving
/// entries into it); else EPERM for an immutable or append-only entry or folder, or EACCES
/// for a folder the process may not write in. 0 for a path that names nothing.
int movableError(const std::string& path);

/// Makes the folder's entries durable (fsync); 0, also where its file system cannot sync
/// folders, or the error number.
int syncFolder(const std::string& folder);

}  // namespace tavisto
