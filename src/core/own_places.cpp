#include "core/own_places.h"

#include <algorithm>

#include "core/path_parts.h"
#include "core/workspace.h"

namespace tavisto {

namespace {

// How many folders up from the program folder are looked at, at most: far more than a path
// the system takes can climb.
constexpr int kDeepest = 2048;

// A folder to look in: the current folder for a path without one.
std::string_view lookableFolder(std::string_view folder) { return folder.empty() ? std::string_view("./") : folder; }

}  // namespace

OwnPlaces::OwnPlaces(const Workspace& workspace) : m_workspace(workspace), m_probe(workspace.fs.openPathProbe()) {}

OwnPlaces::~OwnPlaces() = default;

bool OwnPlaces::holds(const std::vector<Identity>& identities, Identity identity) {
  return std::find(identities.begin(), identities.end(), identity) != identities.end();
}

void OwnPlaces::lookAgain() {
  m_lookedUp = false;
  m_probe->forget();
}

void OwnPlaces::lookUp() {
  m_lookedUp = true;
  m_filesLookedUp = false;
  m_programFolder.clear();
  m_historyFolder.clear();
  m_watched.clear();
  m_above.clear();
  m_files.clear();
  m_elsewhere.clear();
  const auto folderIdentity = [this](std::string_view folder, std::vector<Identity>& into) {
    const PathFacts facts = m_probe->lookAtFolder(lookableFolder(folder));
    if (facts.state != PathFacts::State::Present) return false;
    into.push_back({facts.device, facts.inode});
    return true;
  };
  const std::string& program = m_workspace.programFolder;
  if (folderIdentity(program, m_programFolder)) {
    m_above.push_back(m_programFolder.front());
    // Up by "..", as the system goes: the root's ".." is the root.
    std::string up = program;
    for (int level = 0; level < kDeepest; ++level) {
      up += "../";
      const std::size_t count = m_above.size();
      if (!folderIdentity(up, m_above)) break;
      if (m_above.back() == m_above[count - 1]) {
        m_above.pop_back();
        break;
      }
    }
  }
  m_watched = m_above;
  // The folders that hold each part of the program folder's path as it is spelled: a part may
  // be a link, whose own identity lookUpFiles() adds.
  for (std::size_t slash = program.find('/'); slash != std::string::npos && slash + 1 < program.size();
       slash = program.find('/', slash + 1)) {
    folderIdentity(std::string_view(program).substr(0, slash + 1), m_watched);
  }
  if (folderIdentity(m_workspace.undoHistoryFolder(), m_historyFolder)) m_watched.push_back(m_historyFolder.front());
  for (const std::string& own : m_workspace.ownFiles) {
    std::vector<Identity> folder;
    if (!folderIdentity(folderPart(own), folder)) continue;
    m_watched.push_back(folder.front());
    m_elsewhere.emplace_back(folder.front(), std::string(namePart(own)));
  }
}

void OwnPlaces::lookUpFiles() {
  m_filesLookedUp = true;
  const auto entryIdentity = [this](std::string_view folder, std::string_view name, std::vector<Identity>& into) {
    if (name.empty() || name == "." || name == "..") return;
    const PathFacts facts = m_probe->look(lookableFolder(folder), name);
    if (facts.state == PathFacts::State::Present) into.push_back({facts.device, facts.inode});
  };
  const std::string& program = m_workspace.programFolder;
  for (std::size_t start = 0, slash = program.find('/'); slash != std::string::npos;
       start = slash + 1, slash = program.find('/', start)) {
    entryIdentity(std::string_view(program).substr(0, start), std::string_view(program).substr(start, slash - start),
                  m_above);
  }
  for (std::string_view name : {Workspace::kEditFile, Workspace::kUndoOld, Workspace::kUndoNew, Workspace::kNextUndoOld,
                                Workspace::kNextUndoNew, Workspace::kUndoHistory, Workspace::kLockFile,
                                Workspace::kInFlight}) {
    entryIdentity(program, name, m_files);
  }
  for (const std::string& own : m_workspace.ownFiles) entryIdentity(folderPart(own), namePart(own), m_files);
}

RowCheck OwnPlaces::kindOf(SplitPath path) {
  if (!m_lookedUp) lookUp();
  // The path's last part and the folder it lies in, wherever the cells split it.
  std::string_view folder = path.folder;
  std::string_view name = path.name;
  if (name.find('/') != std::string_view::npos || (!folder.empty() && folder.back() != '/')) {
    m_path.clear();
    path.appendTo(m_path);
    folder = folderPart(m_path);
    name = namePart(m_path);
  }
  folder = lookableFolder(folder);
  const PathFacts place = m_probe->lookAtFolder(folder);
  if (place.state != PathFacts::State::Present) return RowCheck::Rename;
  const Identity in{place.device, place.inode};
  // The entry itself is looked at where it can be one of the places: "." and ".." lead
  // anywhere, and a name elsewhere only spells one of them in a folder that holds it.
  if (name.empty() || name == "." || name == ".." || holds(m_watched, in)) {
    if (!m_filesLookedUp) lookUpFiles();
    const PathFacts entry = name.empty() ? place : m_probe->look(folder, name);
    if (entry.state == PathFacts::State::Present) {
      const Identity identity{entry.device, entry.inode};
      if (holds(m_above, identity)) return RowCheck::OwnFolder;
      if (holds(m_files, identity)) return RowCheck::OwnFile;
    }
  }
  // By name, for the files that are not there now.
  if (holds(m_programFolder, in) && Workspace::isOwnName(name)) return RowCheck::OwnFile;
  if (holds(m_historyFolder, in)) return RowCheck::OwnFile;
  for (const auto& [ownFolder, ownName] : m_elsewhere) {
    if (ownFolder == in && ownName == name) return RowCheck::OwnFile;
  }
  return RowCheck::Rename;
}

RowCheck OwnPlaces::kindOf(SplitPath from, SplitPath to) {
  const RowCheck kind = kindOf(from);
  return kind != RowCheck::Rename ? kind : kindOf(to);
}

}  // namespace tavisto
