#include "core/text/FolderImportRun.h"

#include "base/framework/RunOnWorker.h"

#include <QFile>

#include <utility>

namespace vellis {

namespace {

// The file's text, or nothing when it cannot be read (gone, a permission, a directory now).
std::optional<QString> readTextFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return decodeUtf8Leniently(bytes);
}

}  // namespace

QString importedNotebookName(const QString& chosenPath) {
    const QString name = pathBasename(chosenPath).trimmed();
    return name.isEmpty() ? QStringLiteral("Imported notes") : name;
}

FolderImportRun::FolderImportRun(FolderImportStore& store, QList<FoundTextFile> files)
    : _store(store), _files(std::move(files)) {}

QCoro::Task<QString> FolderImportRun::run(QString notebookName, Progress progress) {
    _imported = 0;
    _folders.clear();
    _folders.insert(QString(), std::nullopt);
    _notebookId = co_await _store.createNotebook(notebookName);
    if (progress) progress(0);
    double position = co_await _store.nextNotePosition();
    int done = 0;
    for (const FoundTextFile& file : std::as_const(_files)) {
        const QString path = file.path;
        const std::optional<QString> text = co_await runOnWorker([path] { return readTextFile(path); });
        if (text) {
            const std::optional<QString> folderId = co_await ensureFolder(file.segments);
            co_await importMarkdown(_store, _notebookId, *text, folderId, fileTitleFallback(file.name),
                                    position);
            ++_imported;
            position += 1000;
        }
        ++done;
        if (progress) progress(done);
    }
    co_return QString(_notebookId);
}

QCoro::Task<std::optional<QString>> FolderImportRun::ensureFolder(QStringList segments) {
    const QString key = segments.join(QLatin1Char('/'));
    const auto known = _folders.constFind(key);
    if (known != _folders.constEnd()) co_return std::optional<QString>(*known);
    QStringList parentSegments = segments;
    const QString name = parentSegments.takeLast();
    const std::optional<QString> parentId = co_await ensureFolder(parentSegments);
    const QString id = co_await _store.createFolder(_notebookId, name, parentId);
    _folders.insert(key, id);
    co_return id;
}

}  // namespace vellis
