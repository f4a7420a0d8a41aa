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
class ProviderContainer;

// Gathers what an export writes, through the repository.
using ExportCollector = std::function<QCoro::Task<QList<ExportGroup>>(std::shared_ptr<NoteRepository>)>;

// Each notebook, in the order given, as one group of its live notes (pinned first, then newest),
// loaded whole one after another; notes gone meanwhile are skipped.
QCoro::Task<QList<ExportGroup>> collectNotebooks(std::shared_ptr<NoteRepository> repository,
                                                 QList<Notebook> notebooks);
// The folder with everything below it, as one group named like the folder.
QCoro::Task<QList<ExportGroup>> collectFolder(std::shared_ptr<NoteRepository> repository, Folder folder);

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
