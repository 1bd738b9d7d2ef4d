#include "core/rename_plan.h"

#include <algorithm>
#include <cstring>

#include "core/entry_list.h"
#include "core/journal.h"
#include "core/own_places.h"
#include "core/path_parts.h"
#include "core/user_interface.h"
#include "core/workspace.h"

namespace tavisto {

namespace {

// The longest name (and part of a path) the system takes, in bytes.
constexpr std::size_t kLongestName = 255;

// Whether a path holds a part (between '/') longer than the longest name.
bool hasOverlongPart(SplitPath path) {
  if (path.size() <= kLongestName) return false;
  std::size_t run = 0;
  for (std::string_view piece : {path.folder, path.name}) {
    for (char c : piece) {
      run = c == '/' ? 0 : run + 1;
      if (run > kLongestName) return true;
    }
  }
  return false;
}

bool holds(SplitPath path, char c) {
  return path.folder.find(c) != std::string_view::npos || path.name.find(c) != std::string_view::npos;
}

bool startsWith(SplitPath path, std::string_view start) {
  if (path.size() < start.size()) return false;
  const std::string_view inFolder = start.substr(0, std::min(start.size(), path.folder.size()));
  return path.folder.starts_with(inFolder) && path.name.starts_with(start.substr(inFolder.size()));
}

bool isOwnFile(const Workspace& workspace, SplitPath path, std::string& buffer) {
  // Put together only a path that can be one: in the program folder, or as long as a file of
  // the program's own elsewhere.
  bool candidate = startsWith(path, workspace.programFolder);
  for (const std::string& own : workspace.ownFiles) candidate = candidate || own.size() == path.size();
  if (!candidate) return false;
  buffer.clear();
  path.appendTo(buffer);
  return workspace.isOwnFile(buffer);
}

bool canRecord(SplitPath path) {
  // A code point cannot straddle the split when the folder ends with its '/'; else the bytes
  // around the split are looked at together.
  if (!Journal::canRecord(path.folder) || !Journal::canRecord(path.name)) return false;
  if (path.folder.empty() || path.folder.back() == '/') return true;
  std::string around(path.folder.substr(path.folder.size() - std::min<std::size_t>(path.folder.size(), 2)));
  around += path.name.substr(0, 2);
  return Journal::canRecord(around);
}

}  // namespace

void SplitPath::appendTo(std::string& out) const {
  out += folder;
  out += name;
}

bool operator==(SplitPath a, SplitPath b) {
  if (a.size() != b.size()) return false;
  // Compare the pieces where they overlap, whatever the split points.
  if (a.folder.size() > b.folder.size()) std::swap(a, b);
  const std::size_t cut = a.folder.size();
  const std::size_t middle = b.folder.size() - cut;
  return a.folder == b.folder.substr(0, cut) && a.name.substr(0, middle) == b.folder.substr(cut) &&
         a.name.substr(middle) == b.name;
}

std::uint64_t SplitPath::hash() const {
  // Eight bytes at a time, gathered across the split, so that the split cannot change it.
  std::uint64_t value = 0x9E3779B97F4A7C15ULL ^ size();
  std::uint64_t word = 0;
  std::size_t filled = 0;
  const auto mix = [&value](std::uint64_t bytes) {
    value = (value ^ bytes) * 0xBF58476D1CE4E5B9ULL;
    value ^= value >> 31;
  };
  for (std::string_view piece : {folder, name}) {
    std::size_t at = 0;
    if (filled == 0) {
      for (; at + 8 <= piece.size(); at += 8) {
        std::memcpy(&word, piece.data() + at, 8);
        mix(word);
      }
      word = 0;
    }
    for (; at < piece.size(); ++at) {
      word |= std::uint64_t{static_cast<unsigned char>(piece[at])} << (8 * filled);
      if (++filled == 8) {
        mix(word);
        word = 0;
        filled = 0;
      }
    }
  }
  if (filled > 0) mix(word);
  value *= 0x94D049BB133111EBULL;
  return value ^ (value >> 29);
}

RenamePlan::RenamePlan(const Workspace& workspace, OwnPlaces* ownPlaces)
    : m_workspace(workspace),
      m_entries(workspace.entries),
      m_ownPlaces(ownPlaces),
      m_foldersEdited(workspace.ui.get().option(Option::ConfigNoDirEdit)),
      m_orderSafe(workspace.ui.get().option(Option::OrderSafeRename)) {}

int RenamePlan::entryCount() const { return m_entries.entryCount(); }

SplitPath RenamePlan::oldPath(int row) const { return {m_entries.cell(DIR_PATH, row), m_entries.cell(FILE_NAME, row)}; }

SplitPath RenamePlan::newPath(int row) const {
  return {m_entries.cell(m_foldersEdited ? DIR_PATH_AFTER : DIR_PATH, row), m_entries.cell(FILE_NAME_AFTER, row)};
}

RowCheck RenamePlan::action(int row) const {
  const SplitPath from = oldPath(row);
  const SplitPath to = newPath(row);
  if (from == to) return RowCheck::Unchanged;
  // The last part of the new path is its name, wherever the cells split it.
  const std::string_view name = m_foldersEdited ? namePart(to.name) : to.name;
  if (name.empty()) return RowCheck::EmptyName;
  if (name == "." || name == "..") return RowCheck::DotName;
  if (!m_foldersEdited && name.find('/') != std::string_view::npos) return RowCheck::SlashInName;
  if (holds(to, '\0')) return RowCheck::NulInPath;
  if (hasOverlongPart(to)) return RowCheck::NameTooLong;
  if (to.size() >= kLongestPath) return RowCheck::PathTooLong;
  if (isOwnFile(m_workspace, from, m_buffer) || isOwnFile(m_workspace, to, m_buffer)) return RowCheck::OwnFile;
  if (m_ownPlaces != nullptr) {
    if (const RowCheck own = m_ownPlaces->kindOf(from, to); own != RowCheck::Rename) return own;
  }
  if (!canRecord(from) || !canRecord(to)) return RowCheck::Unrecordable;
  return RowCheck::Rename;
}

}  // namespace tavisto
