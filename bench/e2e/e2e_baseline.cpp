// The least a program can do for the whole renaming job, as the yardstick for the real one:
// list the folder, write the names one per line (CR LF) into the edit file, run the editor on
// it and wait, read the lines back, and move every changed name with renameat2 (never
// replacing), appending the old and the new path to the two journal files, one write each, so
// that a kill loses at most the move in flight (crash-exact). With --buffered, the journal
// lines are kept in memory and written once at the end instead: the floor of the job without
// a crash-exact journal. No checks, no window, no per-item bookkeeping beyond the names.
//
//   e2e_baseline [--buffered] PROGRAM_FOLDER EDITOR FOLDER
//
// The edit file and the journals are ~tmp.txt, ~tmp_old.txt and ~tmp_new.txt in
// PROGRAM_FOLDER; FOLDER has no trailing '/'. Exit status 0 when every move succeeded.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t kBlock = 1 << 16;

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      std::perror("write");
      std::exit(2);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool buffered = argc > 1 && std::string_view(argv[1]) == "--buffered";
  if (buffered) {
    --argc;
    ++argv;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: e2e_baseline [--buffered] PROGRAM_FOLDER EDITOR FOLDER\n");
    return 2;
  }
  const std::string program = std::string(argv[1]) + "/";
  const std::string folder = std::string(argv[3]) + "/";
  const std::string editFile = program + "~tmp.txt";

  // The names, each with its line break, in one block.
  std::string names;
  std::vector<std::size_t> starts;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 2;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    starts.push_back(names.size());
    names += name;
    names += "\r\n";
  }
  ::closedir(dir);
  starts.push_back(names.size());

  int out = ::open(editFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) return 2;
  for (std::size_t at = 0; at < names.size(); at += kBlock) {
    writeAll(out, names.data() + at, std::min(kBlock, names.size() - at));
  }
  ::close(out);

  char* editorArgv[] = {argv[2], const_cast<char*>(editFile.c_str()), nullptr};
  pid_t pid;
  if (::posix_spawn(&pid, argv[2], nullptr, nullptr, editorArgv, environ) != 0) return 2;
  int status;
  ::waitpid(pid, &status, 0);

  std::string edited;
  int in = ::open(editFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return 2;
  for (;;) {
    std::size_t size = edited.size();
    edited.resize(size + kBlock);
    ssize_t count = ::read(in, edited.data() + size, kBlock);
    edited.resize(size + static_cast<std::size_t>(count > 0 ? count : 0));
    if (count <= 0) break;
  }
  ::close(in);

  int oldJournal = ::open((program + "~tmp_old.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  int newJournal = ::open((program + "~tmp_new.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (oldJournal < 0 || newJournal < 0) return 2;
  std::string oldPath = folder;
  std::string newPath = folder;
  std::string oldLines;
  std::string newLines;
  int failures = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < starts.size() && at < edited.size(); ++i) {
    std::size_t lf = edited.find('\n', at);
    if (lf == std::string::npos) lf = edited.size();
    std::string_view line(edited.data() + at, lf - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = lf + 1;
    std::string_view name(names.data() + starts[i], starts[i + 1] - starts[i] - 2);
    if (line == name) continue;
    oldPath.resize(folder.size());
    oldPath += name;
    newPath.resize(folder.size());
    newPath += line;
    if (::renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) != 0) {
      ++failures;
      continue;
    }
    oldPath += "\r\n";
    newPath += "\r\n";
    if (buffered) {
      oldLines += oldPath;
      newLines += newPath;
    } else {
      writeAll(oldJournal, oldPath.data(), oldPath.size());
      writeAll(newJournal, newPath.data(), newPath.size());
    }
  }
  writeAll(oldJournal, oldLines.data(), oldLines.size());
  writeAll(newJournal, newLines.data(), newLines.size());
  ::close(oldJournal);
  ::close(newJournal);
  return failures == 0 ? 0 : 1;
}
