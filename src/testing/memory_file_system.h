#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"

namespace tavisto {

/// A file system held in memory, for tests of the core. Absolute paths start at "/", which
/// always exists; a path without '/' lies in a current folder that always exists. It behaves
/// as the disk does where the core can tell:
/// - creating a file needs its folder (ENOENT, ENOTDIR) and fails on a folder (EISDIR);
/// - creating a file makes a new one in place of an existing file;
/// - opening a folder as a file fails with EISDIR;
/// - written bytes reach the file at flush() or close(), as from a buffered file, log files
///   included (nothing can be mapped);
/// - removeFile() refuses folders (EISDIR); syncs of files and folders are recorded;
/// - a move never replaces an existing target (EEXIST), needs its source (ENOENT) and the
///   target's folder, takes a folder's contents along, and does nothing onto itself;
/// - a path's "." and ".." parts and the links among its folders lead where they do on the
///   disk; a link at the end of a path is followed where the system follows it (isDirectory,
///   listDirectory, openFile, syncFolder), and moved, replaced or removed itself otherwise.
/// - a reservation left by a move is a file added by addReservation();
/// - a log file secures room up to the capacity that failWhenFull() gives it.
/// Failures can be injected per path; error texts are the system's.
class MemoryFileSystem : public FileSystem {
 public:
  static constexpr std::size_t kWholeFile = std::numeric_limits<std::size_t>::max();

  struct Move {
    std::string from;
    std::string to;
  };

  /// Adds or replaces a file, and every folder above it. Reads from it return at most chunk
  /// bytes each.
  void addFile(const std::string& path, std::string_view bytes, std::size_t chunk = kWholeFile);
  /// Adds a folder and every folder above it.
  void addFolder(const std::string& path);
  /// Adds a symbolic link to target (absolute, or relative to the link's folder), and every
  /// folder above it.
  void addLink(const std::string& path, const std::string& target);
  /// Removes a file, or a folder with everything in it; nothing happens when it is missing.
  void remove(const std::string& path);
  bool exists(const std::string& path) const;
  /// The bytes that reached the file; empty when there is no such file.
  std::string contents(const std::string& path) const;
  /// Every file and folder inside the folder at any depth, as paths relative to it.
  std::set<std::string> pathsUnder(const std::string& folder) const;
  /// The same paths, each file with its bytes and each folder with "(folder)": where every
  /// file is.
  std::map<std::string, std::string> treeUnder(const std::string& folder) const;

  /// Files created at path later take goodWrites writes; every write after them, and every
  /// flush() and close() after a failed write, fails with error.
  void failWrites(const std::string& path, int error, int goodWrites = 0);
  /// Files created at path later take every write, but their close() fails with error and
  /// what was not flushed before is lost.
  void failClose(const std::string& path, int error);
  /// Files created at path later hold at most capacity bytes, as on a full disk: a flush that
  /// would pass it writes what fits and fails with error.
  void failWhenFull(const std::string& path, int error, std::size_t capacity);
  /// Files opened at path later give goodBytes bytes, then every read fails with error.
  void failReads(const std::string& path, int error, std::size_t goodBytes);
  /// movableError() of path gives error from now on (0 takes it back).
  void failMoving(const std::string& path, int error);
  /// Adds an empty file at path that bears the mark of a reservation left by a move.
  void addReservation(const std::string& path);

  bool isDirectory(const std::string& path) override;
  bool isLink(const std::string& path) override;
  bool listDirectory(const std::string& folder,
                     const std::function<void(std::string_view name)>& visit) override;
  Opened<OutputFile> createFile(const std::string& path) override;
  Opened<OutputFile> createLogFile(const std::string& path) override;
  Opened<InputFile> openFile(const std::string& path) override;
  int moveFile(const std::string& from, const std::string& to) override;
  int moveOnto(const std::string& from, const std::string& to) override;
  int movableError(const std::string& path) override;
  void finishMove(const std::string& from, const std::string& to) override;
  int createFolder(const std::string& path) override;
  int removeFile(const std::string& path) override;
  int syncFolder(const std::string& folder) override;
  std::string errorText(int error) override;
  /// The system's text: the words of the real file system are the platform's.
  std::string moveErrorText(int error) override;
  /// Every file lies on device 1; a file's number stays with it through moves.
  bool isTaken(int error) override;
  std::unique_ptr<PathProbe> openPathProbe() override;

  /// Runs before each move; a result other than 0 fails the move with that error number.
  std::function<int(const Move&)> beforeMove;
  std::vector<Move> moves;  // the moves carried out, in order
  std::vector<std::string> syncs;  // the files and folders synced (normal paths), in order

 private:
  struct Node {
    bool folder = false;
    std::shared_ptr<std::string> bytes;  // a file's contents
    std::size_t chunk = kWholeFile;
    std::string link;  // a link's target; empty for a file or folder
    bool reservation = false;
  };
  struct WriteFault {
    int error = 0;
    int goodWrites = 0;  // -1: only close() fails
    std::size_t capacity = kWholeFile;
  };
  struct ReadFault {
    int error = 0;
    std::size_t goodBytes = 0;
  };

  /// The normal path that the path leads to through its "." and ".." parts and the links
  /// among its folders (and the one at its end when followLast is set); a path whose way
  /// passes a folder that is not there comes back as it is, naming nothing.
  std::string physical(const std::string& path, bool followLast) const;
  /// The node at the path, or null; the root and the current folder are folders.
  const Node* find(const std::string& path) const;
  bool isFolder(const std::string& path) const;
  /// 0 when the path's folder exists, or the error number for a path under it.
  int folderError(const std::string& path) const;

  std::map<std::string, Node> m_nodes;  // by path without a trailing '/'
  int m_links = 0;  // how many links were ever added: without any, only dot parts need a look
  std::map<std::string, WriteFault> m_writeFaults;
  std::map<std::string, ReadFault> m_readFaults;
  std::map<std::string, int> m_movingFaults;
};

}  // namespace tavisto
