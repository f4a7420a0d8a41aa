#pragma once

#include "features/notes/export/ExportGroup.h"
#include "features/notes/export/ZipArchive.h"

#include <QList>
#include <QString>

namespace vellis {

// Each group's folder name at the top of an export, in group order: sanitised with the fallback
// "Notebook" and unique ignoring letter case.
QStringList exportGroupFolders(const QList<ExportGroup>& groups);

// Every file of every group as "<group folder>/<file path>", in order.
QList<ZipEntry> exportArchiveEntries(const QList<ExportGroup>& groups);

// Writes every file below `root` as UTF-8, creating folders as needed and replacing files already
// there; answers how many were written. Blocking: run it off the interface thread. Nothing is
// made or written outside `root`, also when a folder or file there is a link leading out of it:
// every path is checked before the first folder is made, and an export refused for a path
// changes nothing. Throws ExportError at the first file that cannot be written (with the
// system's reason, e.g. a full disk); that file keeps its earlier bytes, the files before it stay.
int writeExportToDirectory(const QString& root, const QList<ExportGroup>& groups);

}  // namespace vellis
