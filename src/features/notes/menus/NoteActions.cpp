#include "features/notes/menus/NoteActions.h"

#include "base/framework/AppPaths.h"
#include "base/framework/AtomicFileWriter.h"
#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "base/framework/RunOnWorker.h"
#include "base/framework/VellisError.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/SyncHousekeeping.h"
#include "core/data/notes/TrashRepository.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "core/text/MarkdownExport.h"
#include "features/account/providers/AudioBackupProvider.h"
#include "features/notes/menus/MenuTexts.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/shell/FilePicker.h"
#include "ui/widgets/Dialogs.h"
#include "ui/widgets/Toast.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

namespace vellis {

namespace {

constexpr int kExportToastMs = 1600;
constexpr int kCopiedToastMs = 1400;
constexpr int kRecordingToastMs = 2000;
constexpr qint64 kCopyChunkBytes = 1 << 20;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void exportToast(const char* message) {
    showVellisToast(text(message), std::nullopt, kExportToastMs);
}

QCoro::Task<std::shared_ptr<NoteRepository>> repositoryOf(ProviderContainer& container) {
    co_return co_await container.future(noteRepositoryProvider);
}

// The note as stored now, or the given one when it is gone.
QCoro::Task<Note> freshOrGiven(ProviderContainer& container, Note note) {
    const std::shared_ptr<NoteRepository> repository = co_await repositoryOf(container);
    std::optional<Note> fresh = co_await repository->getNote(note.id);
    co_return fresh ? std::move(*fresh) : std::move(note);
}

void writeText(const QString& path, const QString& content) {
    writeFileAtomically(path, content.toUtf8());
}

void copyFile(const QString& from, const QString& to) {
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath()) return;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw VellisError(QStringLiteral("Could not read ") + from + QStringLiteral(": ") +
                          source.errorString());
    AtomicFileWriter target(to);
    for (;;) {
        const QByteArray chunk = source.read(kCopyChunkBytes);
        if (chunk.isEmpty()) break;
        target.write(chunk);
    }
    if (source.error() != QFileDevice::NoError)
        throw VellisError(QStringLiteral("Could not read ") + from + QStringLiteral(": ") +
                          source.errorString());
    target.commit();
}

// Whether the existing file lies directly in the folder, links resolved.
bool liesDirectlyIn(const QString& file, const QString& folder) {
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(file).canonicalFilePath();
    return !canonicalFolder.isEmpty() && !canonicalFile.isEmpty() && QFileInfo(canonicalFile).isFile() &&
           QFileInfo(canonicalFile).path() == canonicalFolder;
}

void removeQuietly(const QString& path) {
    QFile::remove(path);
}

}  // namespace

QString safeExportFileName(const QString& text, const QString& fallback) {
    static const QRegularExpression disallowed(QStringLiteral("[^A-Za-z0-9 _-]"));
    QString kept = text;
    kept.remove(disallowed);
    while (kept.startsWith(QLatin1Char(' '))) kept.remove(0, 1);
    while (kept.endsWith(QLatin1Char(' '))) kept.chop(1);
    return kept.isEmpty() ? fallback : kept;
}

QString recordingExportExtension(const QString& path) {
    static const QRegularExpression extension(QStringLiteral("^\\.[A-Za-z0-9]{1,5}\\z"));
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString tail = dot >= 0 ? name.mid(dot) : QString();
    return extension.match(tail).hasMatch() ? tail : QStringLiteral(".m4a");
}

QCoro::Task<> renameNote(QWidget* context, ProviderContainer& container, Note note) {
    QPointer<ProviderContainer> owner = &container;
    const std::optional<QString> name =
        co_await showNameDialog(context, text(menutexts::noteTitleHint), text(menutexts::renameNote),
                                text(menutexts::save), note.title);
    if (!name || *name == note.title || !owner) co_return;
    const std::shared_ptr<NoteRepository> repository = co_await repositoryOf(*owner);
    NoteUpdate update;
    update.title = *name;
    co_await repository->updateNote(note.id, update);
}

QCoro::Task<> setNotePinned(ProviderContainer& container, Note note, bool pinned) {
    const std::shared_ptr<NoteRepository> repository = co_await repositoryOf(container);
    co_await repository->setPinned(note.id, pinned);
}

QCoro::Task<> duplicateNote(ProviderContainer& container, Note note) {
    const std::shared_ptr<NoteRepository> repository = co_await repositoryOf(container);
    const std::optional<Note> whole = co_await repository->getNote(note.id);
    if (!whole) co_return;
    NewNoteOptions options;
    options.summary = whole->summary;
    options.rawTranscript = whole->rawTranscript;
    options.captureStats = whole->captureStats;
    co_await repository->createNote(whole->notebookId, whole->folderId,
                                    whole->title + text(menutexts::duplicateSuffix), whole->style,
                                    whole->blocks, options);
}

void offerTrashUndo(ProviderContainer& container, QString noteId) {
    QPointer<ProviderContainer> owner = &container;
    // The undo holds the container, so it works after the view that trashed the note has gone.
    showVellisToast(
        text(menutexts::movedToTrash),
        ToastAction{text(menutexts::undo), [owner, noteId] {
                        if (!owner) return;
                        runDetached([](QPointer<ProviderContainer> container, QString id) -> QCoro::Task<> {
                            if (!container) co_return;
                            const std::shared_ptr<TrashRepository> trash =
                                co_await container->future(trashRepositoryProvider);
                            co_await trash->restoreNote(id);
                        }(owner, noteId));
                    }});
}

QCoro::Task<> trashNoteWithUndo(ProviderContainer& container, QString noteId) {
    QPointer<ProviderContainer> owner = &container;
    const std::shared_ptr<TrashRepository> trash = co_await container.future(trashRepositoryProvider);
    co_await trash->trashNote(noteId);
    if (owner) offerTrashUndo(*owner, noteId);
}

QCoro::Task<> copyNoteMarkdown(ProviderContainer& container, Note note) {
    const Note whole = co_await freshOrGiven(container, std::move(note));
    QGuiApplication::clipboard()->setText(exportMarkdown(whole));
    showVellisToast(text(menutexts::copiedToClipboard), std::nullopt, kCopiedToastMs);
}

QCoro::Task<> shareNoteMarkdown(QWidget* context, ProviderContainer& container, Note note) {
    QPointer<QWidget> view = context;
    QPointer<ProviderContainer> owner = &container;
    const Note whole = co_await freshOrGiven(container, std::move(note));
    if (!owner || (context && !view)) co_return;
    const QString markdown = exportMarkdown(whole);
    const std::optional<QString> path =
        co_await owner->read(filePickerProvider)
            ->pickSavePath(context,
                           safeExportFileName(whole.title, QStringLiteral("note")) + QStringLiteral(".md"));
    if (!path) co_return;
    const QString target = *path;
    co_await runOnWorker([target, markdown] { writeText(target, markdown); });
    exportToast(menutexts::noteExported);
}

QCoro::Task<> shareNoteAudio(QWidget* context, ProviderContainer& container, Note note) {
    QPointer<ProviderContainer> owner = &container;
    const std::optional<QString> local = localAudioPathFor(note.audioPath, note.audioBackupId, appDataDir());
    if (!local) {
        showVellisToast(text(note.audioBackupId ? menutexts::downloadFirst : menutexts::noRecording),
                        std::nullopt, kRecordingToastMs);
        co_return;
    }
    const std::optional<QString> path =
        co_await container.read(filePickerProvider)
            ->pickSavePath(context, safeExportFileName(note.title, QStringLiteral("recording")) +
                                        recordingExportExtension(*local));
    if (!path || !owner) co_return;
    const QString source = *local;
    const QString target = *path;
    co_await runOnWorker([source, target] { copyFile(source, target); });
    exportToast(menutexts::audioExported);
}

QCoro::Task<> deleteNoteAudio(ProviderContainer& container, Note note) {
    QPointer<ProviderContainer> owner = &container;
    const QString dataDir = appDataDir();
    if (note.audioPath) {
        // The stored path is replicated from other devices: only a kept recording of this app is
        // removed, never capture's raw audio below it nor anything elsewhere.
        const std::optional<QString> kept = resolveKeptAudioPath(*note.audioPath, dataDir);
        if (kept && liesDirectlyIn(*kept, keptAudioDir(dataDir))) removeQuietly(*kept);
    }
    // Both asked for before either is awaited: the container is not touched after a wait.
    auto notesRead = container.future(noteRepositoryProvider);
    auto housekeepingRead = container.future(syncHousekeepingProvider);
    const std::shared_ptr<NoteRepository> repository = co_await std::move(notesRead);
    const std::shared_ptr<SyncHousekeeping> housekeeping = co_await std::move(housekeepingRead);
    co_await repository->deleteNoteAudio(note.id);
    if (!note.audioBackupId || !owner) co_return;
    const std::shared_ptr<AudioBackupController> backups = owner->read(audioBackupControllerProvider);
    const bool deleted = co_await backups->deleteBackup(*note.audioBackupId);
    if (!deleted) co_return;
    co_await housekeeping->clearAudioBackup(note.id);
    const QString cacheDir = dataDir + QStringLiteral("/audio_cache");
    QStringList removed;
    for (const std::optional<QString>& cached :
         {audioBackupCachePath(*note.audioBackupId, dataDir, note.audioPath),
          audioBackupCachePath(*note.audioBackupId, dataDir)}) {
        if (!cached || removed.contains(*cached)) continue;
        removed << *cached;
        if (QFileInfo(*cached).isSymLink() || liesDirectlyIn(*cached, cacheDir)) removeQuietly(*cached);
    }
    backups->retry();
}

}  // namespace vellis
