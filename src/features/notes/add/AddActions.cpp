#include "features/notes/add/AddActions.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/VellisError.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NotebookRepository.h"
#include "core/text/FolderWalk.h"
#include "features/account/providers/AccountProviders.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/capture/CaptureScreen.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/add/AddTexts.h"
#include "features/notes/add/NotebookPicker.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/shell/ConfirmPrompt.h"
#include "features/shell/FilePicker.h"
#include "features/shell/OpenHelpers.h"
#include "features/shell/SelectionState.h"
#include "features/shell/ShellScope.h"
#include "router/AppRouterProvider.h"
#include "ui/widgets/Toast.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace vellis {

namespace {

const FileTypeGroup& audioTypes() {
    static const FileTypeGroup group{
        QStringLiteral("Audio"),
        {QStringLiteral("audio/*")},
        {"mp3", "m4a", "aac", "wav", "flac", "ogg", "opus", "aiff", "amr", "mp4", "wma"}};
    return group;
}

const FileTypeGroup& videoTypes() {
    static const FileTypeGroup group{
        QStringLiteral("Video"), {QStringLiteral("video/*")}, {"mp4", "mov", "m4v", "avi"}};
    return group;
}

const FileTypeGroup& textTypes() {
    static const FileTypeGroup group{QStringLiteral("Text"),
                                     {QStringLiteral("text/markdown"), QStringLiteral("text/plain")},
                                     {"md", "markdown", "txt"}};
    return group;
}

bool cloudSizeCheckApplies(ProviderContainer& container) {
    return container.read(accountControllerProvider)->state().status == AccountStatus::signedIn &&
           container.read(captureSettingsProvider)->state().cloudProcessingEnabled;
}

QString failureToast(const QString& firstLine, const std::exception& error) {
    return firstLine + QLatin1Char('\n') + QString::fromUtf8(error.what());
}

// The whole file as strict UTF-8; the reason when it cannot be read or decoded.
QString readUtf8File(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw VellisError(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw VellisError(file.errorString());
    QString reason;
    std::optional<QString> text = decodeUtf8Strictly(bytes, &reason);
    if (!text) throw VellisError(reason);
    return *text;
}

}  // namespace

QCoro::Task<TargetNotebook> resolveTargetNotebook(QWidget* context, ProviderContainer& container,
                                                  std::optional<QString> notebookId) {
    if (notebookId && *notebookId != addtexts::allNotebooks) co_return TargetNotebook{notebookId, true};
    QPointer<QWidget> caller(context);
    // A failure here is not caught: it reaches the handler of uncaught errors.
    const QList<Notebook> notebooks = co_await container.future(notebooksProvider);
    if (notebooks.size() <= 1)
        co_return TargetNotebook{
            notebooks.isEmpty() ? std::nullopt : std::optional<QString>(notebooks.first().id), true};
    if (!caller) co_return TargetNotebook{std::nullopt, false};
    const std::shared_ptr<NotebookPickerPrompt> picker = container.read(notebookPickerProvider);
    const std::optional<QString> chosen = co_await picker->pick(caller, notebooks);
    if (!chosen) co_return TargetNotebook{std::nullopt, false};
    co_return TargetNotebook{chosen, true};
}

QCoro::Task<> createFromSheet(QWidget* context, ProviderContainer& container, CreateKind kind,
                              std::optional<QString> notebookId, std::optional<QString> folderId) {
    QPointer<QWidget> caller(context);
    QPointer<ProviderContainer> alive(&container);
    // The layout as it was when the row was chosen.
    const bool expanded = isExpanded(context);
    const TargetNotebook target = co_await resolveTargetNotebook(context, container, notebookId);
    if (!target.ok || !alive) co_return;
    NewNoteTarget newNote;
    newNote.notebookId = target.notebookId;
    newNote.folderId = folderId;
    if (kind == CreateKind::record) {
        if (expanded) {
            container.read(composeTargetProvider)->clear();
            container.read(captureInPaneProvider)->start(newNote);
        } else {
            container.read(appRouterProvider)->push(CaptureScreenArgs{newNote});
        }
        co_return;
    }
    if (!expanded) {
        container.read(appRouterProvider)->push(ComposeScreenArgs{target.notebookId, folderId});
        co_return;
    }
    // Unsaved edits in the pane are not replaced without asking.
    const bool mayReplace = co_await mayDiscardUnsavedChanges(caller, container);
    if (!mayReplace || !alive) co_return;
    const auto compose = container.read(composeTargetProvider);
    // Cleared first so that a new editor replaces the one shown.
    compose->clear();
    container.read(editorDirtyProvider)->set(false);
    compose->set(ComposeTarget{folderId, target.notebookId});
}

QCoro::Task<> importMediaFromSheet(QWidget* context, ProviderContainer& container, bool isVideo,
                                   std::optional<QString> notebookId, std::optional<QString> folderId) {
    QPointer<QWidget> caller(context);
    QPointer<ProviderContainer> alive(&container);
    const bool expanded = isExpanded(context);
    const bool sizeCheck = !isVideo && cloudSizeCheckApplies(container);
    const TargetNotebook target = co_await resolveTargetNotebook(context, container, notebookId);
    if (!target.ok || !alive) co_return;
    try {
        const std::shared_ptr<FilePicker> picker = container.read(filePickerProvider);
        const std::optional<QString> path =
            co_await picker->pickOpenFile(caller, isVideo ? videoTypes() : audioTypes());
        if (!path || !alive) co_return;
        bool forceLocal = false;
        if (sizeCheck && QFileInfo(*path).size() > kCloudClipLimitBytes) {
            if (!caller) co_return;
            const std::shared_ptr<ConfirmPrompt> prompt = container.read(confirmPromptProvider);
            const std::optional<bool> answer = co_await prompt->askPlain(
                caller, addtexts::tooLargeTitle, addtexts::tooLargeMessage, addtexts::processOnDevice);
            if (answer != true || !alive) co_return;
            forceLocal = true;
        }
        NewNoteTarget media;
        media.notebookId = target.notebookId;
        media.folderId = folderId;
        media.mediaPath = *path;
        media.forceLocal = forceLocal;
        media.isVideo = isVideo;
        if (expanded) {
            container.read(composeTargetProvider)->clear();
            container.read(captureInPaneProvider)->start(media);
        } else {
            container.read(appRouterProvider)->push(CaptureScreenArgs{media});
        }
    } catch (const std::exception& error) {
        showVellisToast(failureToast(isVideo ? addtexts::videoFailed : addtexts::audioFailed, error));
    }
}

QCoro::Task<> importTextFileFromSheet(QWidget* context, ProviderContainer& container,
                                      std::optional<QString> notebookId, std::optional<QString> folderId) {
    QPointer<QWidget> caller(context);
    QPointer<ProviderContainer> alive(&container);
    const TargetNotebook target = co_await resolveTargetNotebook(context, container, notebookId);
    if (!target.ok || !alive) co_return;
    try {
        const std::shared_ptr<FilePicker> picker = container.read(filePickerProvider);
        const std::optional<QString> path = co_await picker->pickOpenFile(caller, textTypes());
        if (!path || !alive) co_return;
        const QString text = readUtf8File(*path);
        const std::shared_ptr<NoteRepository> repository = co_await container.future(noteRepositoryProvider);
        QString notebook = target.notebookId.value_or(QString());
        if (!target.notebookId) {
            const std::shared_ptr<NotebookRepository> notebooks =
                co_await container.future(notebookRepositoryProvider);
            notebook = co_await notebooks->createNotebook(addtexts::defaultNotebook);
        }
        const QString noteId = co_await importMarkdown(*repository, notebook, text, folderId);
        if (!alive) co_return;
        // The full-window note, in both layouts.
        container.read(appRouterProvider)->push(NoteViewScreenArgs{noteId});
    } catch (const std::exception& error) {
        showVellisToast(failureToast(addtexts::textFailed, error));
    }
}

}  // namespace vellis
