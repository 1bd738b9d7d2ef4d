/*
 * Forwards the methods of RealFileSystem to the platform's free functions, so that code written
 * against FileSystem reaches the real disk. Nothing is checked, cached or translated on the way:
 * arguments and results, error numbers included, pass through as they are.
 */
#include "platform/real_file_system.h"

#include "platform/directory.h"
#include "platform/file_streams.h"
#include "platform/mapped_file.h"
#include "platform/move_file.h"
#include "platform/path_probe.h"
#include "platform/system_error.h"

namespace tavisto {

// The tavisto:: prefix is needed wherever the free function shares the method's name. Inside the
// class the bare name finds the method first, which would then call itself without end.
bool RealFileSystem::isDirectory(const std::string& path) { return tavisto::isDirectory(path); }

bool RealFileSystem::isLink(const std::string& path) { return tavisto::isLink(path); }

bool RealFileSystem::listDirectory(const std::string& folder,
                                   const std::function<void(std::string_view name)>& visit) {
  return tavisto::listDirectory(folder, visit);
}

Opened<OutputFile> RealFileSystem::createFile(const std::string& path) {
  // No prefix is needed here, since no method of the class is called createOutputFile.
  return createOutputFile(path);
}

Opened<OutputFile> RealFileSystem::createLogFile(const std::string& path) { return tavisto::createLogFile(path); }

Opened<InputFile> RealFileSystem::openFile(const std::string& path) { return openInputFile(path); }

int RealFileSystem::moveFile(const std::string& from, const std::string& to) {
  return tavisto::moveFile(from, to);
}

int RealFileSystem::moveOnto(const std::string& from, const std::string& to) { return tavisto::moveOnto(from, to); }

int RealFileSystem::movableError(const std::string& path) { return tavisto::movableError(path); }

void RealFileSystem::finishMove(const std::string& from, const std::string& to) { finishInterruptedMove(from, to); }

int RealFileSystem::createFolder(const std::string& path) { return tavisto::createFolder(path); }

int RealFileSystem::removeFile(const std::string& path) { return tavisto::removeFile(path); }

int RealFileSystem::syncFolder(const std::string& folder) { return tavisto::syncFolder(folder); }

// This gives the system's wording for any number, while moveErrorText below has texts of its own
// for common move failures.
std::string RealFileSystem::errorText(int error) { return systemErrorText(error); }

std::string RealFileSystem::moveErrorText(int error) { return tavisto::moveErrorText(error); }

bool RealFileSystem::isTaken(int error) { return isTargetTaken(error); }

std::unique_ptr<PathProbe> RealFileSystem::openPathProbe() { return openFolderProbe(); }

}  // namespace tavisto
