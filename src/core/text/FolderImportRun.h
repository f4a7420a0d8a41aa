#pragma once

#include "core/text/FolderWalk.h"
#include "core/text/MarkdownImport.h"

#include <QCoro/QCoroTask>
#include <QHash>

#include <functional>
#include <optional>

namespace vellis {

// What a folder import writes into: notebooks, folders and imported notes.
class FolderImportStore : public ImportedNoteWriter {
public:
    virtual QCoro::Task<QString> createNotebook(QString name) = 0;
    virtual QCoro::Task<QString> createFolder(QString notebookId, QString name,
                                              std::optional<QString> parentId) = 0;
    // The highest position of any note plus 1000, or 1000.
    virtual QCoro::Task<double> nextNotePosition() = 0;
};

// The notebook's name for a chosen folder: its last segment trimmed, else "Imported notes".
QString importedNotebookName(const QString& chosenPath);

// Turns walked files into notes of one new notebook. Folders are made on demand, each directory
// path once, so only directories that hold files become folders. Each file is read (UTF-8,
// malformed bytes replaced) only when its note is made; a file that can no longer be read is
// skipped. A store failure is passed on; what was made before it stays.
class FolderImportRun {
public:
    // Called with 0 once the notebook exists, then after each file with the number of files
    // handled so far.
    using Progress = std::function<void(int done)>;

    FolderImportRun(FolderImportStore& store, QList<FoundTextFile> files);

    // Creates the notebook, then the notes; answers the notebook's id.
    QCoro::Task<QString> run(QString notebookName, Progress progress = {});

    // Notes made by the last run.
    int imported() const { return _imported; }

private:
    QCoro::Task<std::optional<QString>> ensureFolder(QStringList segments);

    FolderImportStore& _store;
    QList<FoundTextFile> _files;
    QString _notebookId;
    // Directory path (names joined by "/") to its folder; "" is the notebook's top level.
    QHash<QString, std::optional<QString>> _folders;
    int _imported = 0;
};

}  // namespace vellis
