#pragma once

#include "core/data/model/Folder.h"
#include "core/data/model/Notebook.h"
#include "features/notes/export/ExportGroup.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>

class QWidget;

namespace vellis {

class NoteRepository;
class NotebookRepository;
class ProviderContainer;

// What an export reads: the notes, and the folders of their notebooks.
struct ExportSource {
    std::shared_ptr<NoteRepository> notes;
    std::shared_ptr<NotebookRepository> notebooks;
};

// Gathers what an export writes, through the note store.
using ExportCollector = std::function<QCoro::Task<QList<ExportGroup>>(ExportSource)>;

// Each notebook, in the order given, as one group of its live notes (pinned first, then newest),
// loaded whole one after another; notes gone meanwhile are skipped.
QCoro::Task<QList<ExportGroup>> collectNotebooks(ExportSource source, QList<Notebook> notebooks);
// The folder with everything below it, as one group named like the folder.
QCoro::Task<QList<ExportGroup>> collectFolder(ExportSource source, Folder folder);

// Asks for a folder, then writes the collected groups into it, telling progress and the outcome
// in toasts. Cancelling the picker ends silently.
QCoro::Task<> writeExportToFolder(QWidget* context, ProviderContainer& container, ExportCollector collect,
                                  QString emptyMessage);
// Builds the archive of the collected groups, then asks where to save it and writes it there.
QCoro::Task<> writeExportArchive(QWidget* context, ProviderContainer& container, ExportCollector collect,
                                 QString emptyMessage, QString suggestedName);

QCoro::Task<> exportNotebooksToDirectory(QWidget* context, ProviderContainer& container,
                                         QList<Notebook> notebooks);
QCoro::Task<> exportNotebooksAsArchive(QWidget* context, ProviderContainer& container,
                                       QList<Notebook> notebooks);
QCoro::Task<> exportFolder(QWidget* context, ProviderContainer& container, Folder folder, bool archive);

}  // namespace vellis
