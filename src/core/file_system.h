#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tavisto {

// What the core needs of the file system. Failures come back as the system's error number
// (0 for success); the core decides what becomes an error and words its message.

/// A file opened for writing. Writes may be buffered until flush() or close().
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  /// 0, or the error number of a failed write.
  virtual int write(std::string_view bytes) = 0;
  /// Hands everything written so far to the system; 0 or an error number.
  virtual int flush() = 0;
  /// Flushes and makes everything written so far durable (fsync); 0 or an error number.
  virtual int sync() = 0;
  /// Drops what is not flushed yet and cuts the file back to its first size bytes, so that
  /// the next write lands right after them; 0 or an error number.
  virtual int truncate(long long size) = 0;
  /// Flushes, then writes the bytes over the start of the file in one go, leaving whatever
  /// lies beyond them; 0 or an error number.
  virtual int overwriteStart(std::string_view bytes) = 0;
  /// Secures room on the disk for the file's first end bytes without writing them, so that
  /// writes up to there cannot fail for want of room; 0 or an error number (ENOSPC on a full
  /// disk). Where the file system cannot reserve room it returns 0 and secures nothing.
  virtual int reserve(long long end) = 0;
  /// Flushes and closes; 0 or an error number. Later calls do nothing.
  virtual int close() = 0;
};

/// A file opened for reading.
class InputFile {
 public:
  virtual ~InputFile() = default;
  /// Reads up to size bytes; the count read (0 at the end), or minus the error number.
  virtual long long read(char* buffer, std::size_t size) = 0;
  /// The file's size in bytes when it was opened.
  virtual long long size() const = 0;
};

/// What a look at one path found, without following a link at its end.
struct PathFacts {
  enum class State : unsigned char {
    Missing,        // nothing by that name in an existing folder
    Present,        // a file, folder or link by that name
    FolderMissing,  // the folder itself cannot be opened
  };
  State state = State::Missing;
  // Which file it is (meaningful when Present): two paths name the same file exactly when both
  // numbers agree.
  unsigned long long device = 0;
  unsigned long long inode = 0;
  /// The device of the folder (meaningful unless FolderMissing): a move between folders on
  /// different devices is a copy.
  unsigned long long folderDevice = 0;
};

/// Looks at many paths in a few folders: a folder is opened once while the paths in it follow
/// one another, and each path is looked up relative to it.
class PathProbe {
 public:
  virtual ~PathProbe() = default;
  /// folder ends with '/' and names no link at its end that matters; name holds no NUL.
  virtual PathFacts look(std::string_view folder, std::string_view name) = 0;
  /// The folder alone, a link on the way or at its end followed: FolderMissing when it cannot
  /// be opened as a folder, else Present with its device and number (in device and inode, and
  /// in folderDevice).
  virtual PathFacts lookAtFolder(std::string_view folder) = 0;
  /// Drops what the probe keeps of the folders it looked at, so that the next look finds each
  /// anew: after a move, a path may lead elsewhere.
  virtual void forget() = 0;
};

template <typename File>
struct Opened {
  std::unique_ptr<File> file;  // null on failure
  int error = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Whether path names an existing folder (a link to a folder is a folder).
  virtual bool isDirectory(const std::string& path) = 0;
  /// Whether path names a symbolic link itself (not followed).
  virtual bool isLink(const std::string& path) = 0;
  /// Calls visit with the name of every entry of the folder but "." and "..", in the order
  /// the file system gives them. False when the folder cannot be listed.
  virtual bool listDirectory(const std::string& folder,
                             const std::function<void(std::string_view name)>& visit) = 0;
  /// Creates the file as a new regular file, in place of any file or link at the path
  /// (a link is replaced, never followed).
  virtual Opened<OutputFile> createFile(const std::string& path) = 0;
  /// Creates the file as createFile does, for a log written in small appends (or over its
  /// start), each handed to the system by its flush() so that it outlives the process. Where the system allows, the
  /// writes reach it at once through a shared mapping and flush() costs nothing; room is then
  /// reserved ahead, a write that finds none fails before storing any of its bytes, and until
  /// sync(), truncate() or close() the file goes on with NUL bytes after the bytes written.
  virtual Opened<OutputFile> createLogFile(const std::string& path) = 0;
  /// Opens an existing regular file; anything else (a FIFO, a device) fails at once.
  virtual Opened<InputFile> openFile(const std::string& path) = 0;
  /// Moves a file or folder; never replaces an existing target. 0 or an error number.
  virtual int moveFile(const std::string& from, const std::string& to) = 0;
  /// Moves a file onto to, replacing the file there in one step: only for the program's own
  /// files, never for the user's. 0 or an error number.
  virtual int moveOnto(const std::string& from, const std::string& to) = 0;
  /// 0 when nothing the system shows would stop moving the entry at path, or moving entries
  /// into it when it is a folder; else the error number such a move would meet (EPERM for an
  /// immutable or append-only entry, EACCES for a folder the program may not write in). 0 for
  /// a path that names nothing.
  virtual int movableError(const std::string& path) = 0;
  /// Finishes what a move from `from` to `to`, cut short between its steps, left where it is
  /// recognisably the move's own: a second name made for a file while the first still names
  /// it (the first goes, and the move is made), an entry under a case-only move's temporary
  /// name while neither path names anything (it moves on to `to`), or an empty reservation
  /// bearing the mark moveFile gives them at `to` while `from` is still there (it goes, and
  /// the move is not made). Anything else stays as it is.
  virtual void finishMove(const std::string& from, const std::string& to) = 0;
  /// Creates a folder; 0, or an error number (EEXIST when something is already there).
  virtual int createFolder(const std::string& path) = 0;
  /// Removes a file (not a folder); 0 or an error number.
  virtual int removeFile(const std::string& path) = 0;
  /// Makes the entries of the folder durable (fsync of the folder); 0 or an error number.
  virtual int syncFolder(const std::string& folder) = 0;
  /// The system's text for an error number, as the error messages end with it.
  virtual std::string errorText(int error) = 0;
  /// Why a move failed, for the user: our own words for the common reasons, otherwise the
  /// system's text.
  virtual std::string moveErrorText(int error) = 0;
  /// Whether a move failed with this error number because its target exists.
  virtual bool isTaken(int error) = 0;
  /// A probe for looking at many paths; it holds at most two folders open.
  virtual std::unique_ptr<PathProbe> openPathProbe() = 0;
};

}  // namespace tavisto
