#pragma once

#include <string_view>

#include "core/cell_text.h"

namespace tavisto {

/// Gives the cell for a folder, sharing the text of the folder asked for before (or of the
/// row's own folder), so that a folder that many lines have in common is stored once, as the
/// loaded folders are.
class FolderCells {
 public:
  CellText cellFor(std::string_view folder) {
    if (folder.empty()) return CellText();
    if (m_last.view() != folder) m_last = CellText(folder);
    return m_last;
  }
  CellText cellFor(const CellText& ownFolder, std::string_view folder) {
    if (!folder.empty() && ownFolder.view() == folder) return ownFolder;
    return cellFor(folder);
  }

 private:
  CellText m_last;
};

}  // namespace tavisto
