/*
 * Narrows a file system model's rows to folders and executables, and refilters when the switch
 * changes.
 */
#include "app/program_filter.h"

#include <QFileInfo>
#include <QFileSystemModel>

namespace tavisto {

void ProgramFilter::setProgramsOnly(bool on) {
  if (on == m_programsOnly) return;
  m_programsOnly = on;
  invalidateFilter();
}

bool ProgramFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  // A source model of another type passes unfiltered.
  if (!m_programsOnly || files == nullptr) return true;
  const QModelIndex index = files->index(sourceRow, 0, sourceParent);
  // Folders pass first, so programs inside them stay reachable.
  return files->isDir(index) || files->fileInfo(index).isExecutable();
}

}  // namespace tavisto
