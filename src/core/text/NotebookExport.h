#pragma once

#include "core/data/model/Folder.h"
#include "core/data/model/Note.h"
#include "core/text/ExportFile.h"

#include <QList>
#include <QStringList>

namespace vellis {

// Lays out the export of one notebook: one Markdown file per note, in note order, inside a folder
// tree. No two files or folders get the same path, even on a file system that ignores letter case.
// The notes must be full notes (with blocks) for the files to hold their bodies.
QList<ExportFile> buildNotebookExport(const QList<Folder>& folders, const QList<Note>& notes);

// Names for folders side by side at the top of an export: each sanitised (the fallback when
// nothing usable is left), then " (2)", " (3)", ... where an earlier one has the same name on a
// file system that ignores letter case.
QStringList uniqueExportNames(const QStringList& names, const QString& fallback);

// The export of one folder's subtree, with paths relative to that folder.
QList<ExportFile> buildFolderExport(const QList<Folder>& folders, const QList<Note>& notes,
                                    const Folder& folder);

}  // namespace vellis
