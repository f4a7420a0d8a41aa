#include "features/notes/export/ExportActions.h"

#include "base/framework/AtomicFileWriter.h"
#include "base/framework/ProviderContainer.h"
#include "base/framework/RunOnWorker.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NotebookRepository.h"
#include "core/text/ExportName.h"
#include "core/text/NotebookExport.h"
#include "features/notes/export/ExportPaths.h"
#include "features/notes/export/ExportTexts.h"
#include "features/notes/export/ExportWriter.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/shell/FilePicker.h"
#include "ui/widgets/Spinner.h"
#include "ui/widgets/Toast.h"

#include <QFile>
#include <QPointer>
#include <QWidget>

namespace vellis {

namespace {

constexpr int kWorkingToastMs = 300'000;
constexpr int kProgressRingDiameter = 18;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void showWorking(const QString& message) {
    showVellisToast(message, std::nullopt, kWorkingToastMs,
                    [](QWidget* parent) { return new Spinner(kProgressRingDiameter, 2, parent); });
}

void showResult(const QString& message) {
    showVellisToast(message);
}

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// The notebook's files, its notes loaded whole one after another.
QCoro::Task<QList<ExportFile>> collectFiles(ExportSource source, QString notebookId,
                                            std::optional<Folder> onlyFolder) {
    const QList<Folder> folders = co_await source.notebooks->getFolders(notebookId);
    const QList<Note> listed = co_await source.notes->getNotesInNotebook(notebookId);
    QList<Note> notes;
    notes.reserve(listed.size());
    for (const Note& entry : listed) {
        std::optional<Note> whole = co_await source.notes->getNote(entry.id);
        if (whole) notes.append(std::move(*whole));
    }
    // Laying out thousands of files is left to a worker, so the window keeps answering.
    co_return co_await runOnWorker([folders, notes = std::move(notes), onlyFolder] {
        return onlyFolder ? buildFolderExport(folders, notes, *onlyFolder)
                          : buildNotebookExport(folders, notes);
    });
}

int fileCount(const QList<ExportGroup>& groups) {
    int count = 0;
    for (const ExportGroup& group : groups) count += int(group.files.size());
    return count;
}

// Both classes the export reads, asked for before either is awaited.
QCoro::Task<ExportSource> exportSourceOf(ProviderContainer& container) {
    auto notesRead = container.future(noteRepositoryProvider);
    auto notebooksRead = container.future(notebookRepositoryProvider);
    ExportSource source;
    source.notes = co_await std::move(notesRead);
    source.notebooks = co_await std::move(notebooksRead);
    co_return source;
}

}  // namespace

QCoro::Task<QList<ExportGroup>> collectNotebooks(ExportSource source, QList<Notebook> notebooks) {
    QList<ExportGroup> groups;
    for (const Notebook& notebook : notebooks) {
        QList<ExportFile> files = co_await collectFiles(source, notebook.id, std::nullopt);
        groups.append({notebook.name, std::move(files)});
    }
    co_return groups;
}

QCoro::Task<QList<ExportGroup>> collectFolder(ExportSource source, Folder folder) {
    QList<ExportFile> files = co_await collectFiles(source, folder.notebookId, folder);
    co_return QList<ExportGroup>{{folder.name, std::move(files)}};
}

QCoro::Task<> writeExportToFolder(QWidget* context, ProviderContainer& container, ExportCollector collect,
                                  QString emptyMessage) {
    QPointer<QWidget> view = context;
    QPointer<ProviderContainer> owner = &container;
    const std::shared_ptr<FilePicker> picker = container.read(filePickerProvider);
    std::optional<QString> folder;
    try {
        folder = co_await picker->pickFolder(context);
    } catch (const std::exception& error) {
        showResult(text(exporttexts::pickerFailed) + errorText(error));
        co_return;
    }
    if (!folder || (context && !view) || !owner) co_return;
    showWorking(text(exporttexts::exporting));
    try {
        ExportSource source = co_await exportSourceOf(*owner);
        const QList<ExportGroup> groups = co_await collect(std::move(source));
        if (fileCount(groups) == 0) {
            showResult(emptyMessage);
            co_return;
        }
        const QString root = *folder;
        const int written =
            co_await runOnWorker([root, groups] { return writeExportToDirectory(root, groups); });
        showResult(text(written == 1 ? exporttexts::exportedOne : exporttexts::exportedMany)
                       .arg(written)
                       .arg(exportBasename(root)));
    } catch (const std::exception& error) {
        showResult(text(exporttexts::exportFailed) + errorText(error));
    }
}

QCoro::Task<> writeExportArchive(QWidget* context, ProviderContainer& container, ExportCollector collect,
                                 QString emptyMessage, QString suggestedName) {
    QPointer<QWidget> view = context;
    QPointer<ProviderContainer> owner = &container;
    showWorking(text(exporttexts::preparingArchive));
    try {
        ExportSource source = co_await exportSourceOf(*owner);
        const QList<ExportGroup> groups = co_await collect(std::move(source));
        if (fileCount(groups) == 0) {
            showResult(emptyMessage);
            co_return;
        }
        const QByteArray archive =
            co_await runOnWorker([groups] { return encodeZipArchive(exportArchiveEntries(groups)); });
        if ((context && !view) || !owner) {
            hideVellisToast();
            co_return;
        }
        const std::shared_ptr<FilePicker> picker = owner->read(filePickerProvider);
        const std::optional<QString> target = co_await picker->pickSavePath(context, suggestedName);
        hideVellisToast();
        if (!target) co_return;
        const QString path = *target;
        co_await runOnWorker([path, archive] { writeFileAtomically(path, archive); });
        // The name the person saved under, which may differ from the one proposed.
        showResult(text(exporttexts::saved).arg(exportBasename(path)));
    } catch (const std::exception& error) {
        showResult(text(exporttexts::archiveFailed) + errorText(error));
    }
}

QCoro::Task<> exportNotebooksToDirectory(QWidget* context, ProviderContainer& container,
                                         QList<Notebook> notebooks) {
    co_await writeExportToFolder(
        context, container,
        [notebooks](ExportSource source) { return collectNotebooks(std::move(source), notebooks); },
        text(exporttexts::notebooksEmpty));
}

QCoro::Task<> exportNotebooksAsArchive(QWidget* context, ProviderContainer& container,
                                       QList<Notebook> notebooks) {
    co_await writeExportArchive(
        context, container,
        [notebooks](ExportSource source) { return collectNotebooks(std::move(source), notebooks); },
        text(exporttexts::notebooksEmpty), text(exporttexts::defaultArchiveName));
}

QCoro::Task<> exportFolder(QWidget* context, ProviderContainer& container, Folder folder, bool archive) {
    ExportCollector collect = [folder](ExportSource source) {
        return collectFolder(std::move(source), folder);
    };
    if (archive) {
        co_await writeExportArchive(
            context, container, collect, text(exporttexts::folderEmpty),
            sanitizeExportName(folder.name, QStringLiteral("folder")) + QStringLiteral(".zip"));
    } else {
        co_await writeExportToFolder(context, container, collect, text(exporttexts::folderEmpty));
    }
}

}  // namespace vellis
