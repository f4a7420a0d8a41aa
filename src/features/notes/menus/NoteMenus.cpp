#include "features/notes/menus/NoteMenus.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "features/capture/CaptureController.h"
#include "features/notes/export/ExportSheets.h"
#include "features/notes/menus/MenuTexts.h"
#include "features/notes/menus/MoveSheet.h"
#include "features/notes/menus/NoteActions.h"
#include "features/notes/menus/NotebookActions.h"
#include "features/notes/providers/NoteListProviders.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/Toast.h"

#include <QPointer>
#include <QWidget>

namespace vellis {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// An entry whose action runs only while the screen that opened the menu and the container are
// still there; its task is detached, so its failures reach the handler of uncaught errors.
using Action = std::function<QCoro::Task<>(QWidget* context, ProviderContainer& container)>;

SheetMenuItem entry(const QString& icon, const char* label, QWidget* context, ProviderContainer& container,
                    Action action, bool destructive = false) {
    QPointer<QWidget> view = context;
    QPointer<ProviderContainer> owner = &container;
    SheetMenuItem item;
    item.icon = icon;
    item.label = text(label);
    item.destructive = destructive;
    item.onTap = [view, owner, action = std::move(action), hadContext = context != nullptr] {
        if (!owner || (hadContext && !view)) return;
        runDetached(action(view.data(), *owner));
    };
    return item;
}

// Runs the callback when the screen it belongs to is still there.
std::function<void()> whileShown(QWidget* context, std::function<void()> callback) {
    if (!callback) return {};
    QPointer<QWidget> view = context;
    return [view, callback = std::move(callback)] {
        if (view) callback();
    };
}

bool isBeingWritten(ProviderContainer& container, const QString& noteId) {
    return container.read(captureControllerProvider)->state().activeNoteId == noteId;
}

// The entries' multi-step actions are plain functions of their arguments: a coroutine lambda
// with captures would read them from a menu item that is gone once the menu has closed.
QCoro::Task<> moveNote(QWidget* view, ProviderContainer& owner, Note note) {
    co_await showMoveSheet(view, owner, std::move(note));
}

QCoro::Task<> moveFolderThenLeave(QWidget* view, ProviderContainer& owner, Folder folder,
                                  std::function<void()> leave) {
    QPointer<QWidget> screen = view;
    const bool moved = co_await showFolderMoveSheet(view, owner, std::move(folder));
    if (moved && leave && screen) leave();
}

QCoro::Task<> deleteFolderThenLeave(QWidget* view, ProviderContainer& owner, Folder folder,
                                    std::function<void()> leave) {
    QPointer<QWidget> screen = view;
    const bool trashed = co_await deleteFolder(view, owner, std::move(folder));
    if (trashed && leave && screen) leave();
}

QCoro::Task<> moveNotebookThenLeave(QWidget* view, ProviderContainer& owner, Notebook notebook,
                                    std::function<void()> leave) {
    QPointer<QWidget> screen = view;
    const bool moved = co_await showNotebookMoveSheet(view, owner, std::move(notebook));
    if (moved && leave && screen) leave();
}

QCoro::Task<> deleteNotebookThenLeave(QWidget* view, ProviderContainer& owner, Notebook notebook,
                                      std::function<void()> leave) {
    QPointer<QWidget> screen = view;
    const bool trashed = co_await deleteNotebook(view, owner, std::move(notebook));
    if (trashed && leave && screen) leave();
}

QCoro::Task<> openSettings(QWidget* view, ProviderContainer& owner) {
    openSettingsFromList(view, owner);
    co_return;
}

}  // namespace

QList<SheetMenuItem> noteMenuItems(QWidget* context, ProviderContainer& container, const Note& note) {
    return {
        entry(VellisIcons::pen(), menutexts::rename, context, container,
              [note](QWidget* view, ProviderContainer& owner) { return renameNote(view, owner, note); }),
        entry(
            VellisIcons::pin(), note.pinned ? menutexts::unpin : menutexts::pin, context, container,
            [note](QWidget*, ProviderContainer& owner) { return setNotePinned(owner, note, !note.pinned); }),
        entry(VellisIcons::copy(), menutexts::duplicate, context, container,
              [note](QWidget*, ProviderContainer& owner) { return duplicateNote(owner, note); }),
        entry(
            VellisIcons::file(), menutexts::exportMarkdown, context, container,
            [note](QWidget* view, ProviderContainer& owner) { return shareNoteMarkdown(view, owner, note); }),
        entry(VellisIcons::move(), menutexts::moveTo, context, container,
              [note](QWidget* view, ProviderContainer& owner) { return moveNote(view, owner, note); }),
        entry(
            VellisIcons::trash(), menutexts::deleteLabel, context, container,
            [id = note.id](QWidget*, ProviderContainer& owner) { return trashNoteWithUndo(owner, id); },
            true),
    };
}

QCoro::Task<> showNoteMenu(QWidget* anchor, ProviderContainer& container, Note note,
                           std::optional<QPointF> position) {
    if (isBeingWritten(container, note.id)) {
        showVellisToast(text(menutexts::stillBeingCreated));
        co_return;
    }
    co_await showSheetMenu(anchor, noteMenuItems(anchor, container, note), position);
}

QList<SheetMenuItem> folderMenuItems(QWidget* context, ProviderContainer& container, const Folder& folder,
                                     std::function<void()> leaveOwnView) {
    const std::function<void()> leave = whileShown(context, std::move(leaveOwnView));
    return {
        entry(
            VellisIcons::pen(), menutexts::rename, context, container,
            [folder](QWidget* view, ProviderContainer& owner) { return renameFolder(view, owner, folder); }),
        entry(VellisIcons::move(), menutexts::move, context, container,
              [folder, leave](QWidget* view, ProviderContainer& owner) {
                  return moveFolderThenLeave(view, owner, folder, leave);
              }),
        entry(VellisIcons::file(), menutexts::exportEllipsis, context, container,
              [folder](QWidget* view, ProviderContainer& owner) {
                  return showFolderExportSheet(view, owner, folder);
              }),
        entry(VellisIcons::settings(), menutexts::settings, context, container, openSettings),
        entry(
            VellisIcons::trash(), menutexts::deleteFolder, context, container,
            [folder, leave](QWidget* view, ProviderContainer& owner) {
                return deleteFolderThenLeave(view, owner, folder, leave);
            },
            true),
    };
}

QCoro::Task<> showFolderMenu(QWidget* anchor, ProviderContainer& container, Folder folder,
                             std::function<void()> leaveOwnView, std::optional<QPointF> position) {
    co_await showSheetMenu(anchor, folderMenuItems(anchor, container, folder, std::move(leaveOwnView)),
                           position);
}

QList<SheetMenuItem> notebookMenuItems(QWidget* context, ProviderContainer& container,
                                       const Notebook& notebook, NotebookMenuPlace place,
                                       std::function<void()> leaveOwnView) {
    const bool ownScreen = place == NotebookMenuPlace::ownScreen;
    const std::function<void()> leave = whileShown(context, std::move(leaveOwnView));
    QList<SheetMenuItem> items{
        entry(VellisIcons::pen(), menutexts::rename, context, container,
              [notebook](QWidget* view, ProviderContainer& owner) {
                  return renameNotebook(view, owner, notebook);
              }),
        entry(VellisIcons::copy(), menutexts::duplicate, context, container,
              [notebook, ownScreen](QWidget*, ProviderContainer& owner) {
                  return duplicateNotebook(owner, notebook, ownScreen);
              }),
        entry(VellisIcons::move(), menutexts::moveToFolder, context, container,
              [notebook, leave](QWidget* view, ProviderContainer& owner) {
                  return moveNotebookThenLeave(view, owner, notebook, leave);
              }),
        entry(VellisIcons::file(), menutexts::exportEllipsis, context, container,
              [id = notebook.id](QWidget* view, ProviderContainer& owner) {
                  return showNotebookExportSheet(view, owner, id);
              }),
    };
    if (ownScreen) {
        items << entry(VellisIcons::settings(), menutexts::settings, context, container, openSettings);
    }
    items << entry(
        VellisIcons::trash(), menutexts::deleteNotebook, context, container,
        [notebook, leave](QWidget* view, ProviderContainer& owner) {
            return deleteNotebookThenLeave(view, owner, notebook, leave);
        },
        true);
    return items;
}

QCoro::Task<> showNotebookMenu(QWidget* anchor, ProviderContainer& container, Notebook notebook,
                               NotebookMenuPlace place, std::function<void()> leaveOwnView,
                               std::optional<QPointF> position) {
    co_await showSheetMenu(
        anchor, notebookMenuItems(anchor, container, notebook, place, std::move(leaveOwnView)), position);
}

QCoro::Task<> openNotebookScreenMenu(QWidget* anchor, ProviderContainer& container, QString notebookId,
                                     std::function<void()> leaveOwnView) {
    QPointer<QWidget> button = anchor;
    QPointer<ProviderContainer> owner = &container;
    const QList<Notebook> notebooks = co_await container.future(notebooksProvider);
    if (!button || !owner) co_return;
    for (const Notebook& notebook : notebooks) {
        if (notebook.id != notebookId) continue;
        co_await showNotebookMenu(button, *owner, notebook, NotebookMenuPlace::ownScreen,
                                  std::move(leaveOwnView));
        co_return;
    }
}

QCoro::Task<> openCurrentFolderMenu(QWidget* anchor, ProviderContainer& container, QString notebookId,
                                    QString folderId, std::function<void()> leaveOwnView) {
    QPointer<QWidget> button = anchor;
    QPointer<ProviderContainer> owner = &container;
    const QList<Folder> folders = co_await container.future(foldersProvider, notebookId);
    if (!button || !owner) co_return;
    for (const Folder& folder : folders) {
        if (folder.id != folderId) continue;
        co_await showFolderMenu(button, *owner, folder, std::move(leaveOwnView));
        co_return;
    }
}

}  // namespace vellis
