/*
 * Declares the FileSystem implementation that works on the real disk. It adds no data members, so
 * the class itself keeps nothing between calls. Failures of moves, folder creation, removal and
 * syncing come back as error numbers, which the text methods and isTaken then interpret.
 */
#pragma once

#include "core/file_system.h"

namespace tavisto {

/// The file system as the system gives it.
class RealFileSystem : public FileSystem {
 public:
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
  std::string moveErrorText(int error) override;
  // True for EEXIST and ENOTEMPTY, as a rename onto a folder that has entries may report either.
  bool isTaken(int error) override;
  std::unique_ptr<PathProbe> openPathProbe() override;
};

}  // namespace tavisto
