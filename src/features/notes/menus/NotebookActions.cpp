/*
 * Carries out the notebook and folder commands as coroutines. Renaming and creating share one
 * path: ask for a name in a dialog, stop if none comes back, then fetch the repository and write.
 * Deleting puts a yes-or-no question through confirmed() and writes to the trash repository
 * instead, while duplicating asks nothing. A dialog can stay open while the container behind it
 * goes away, so the functions that ask hold it in a QPointer and test that before using it again.
 * Opening the settings is a plain function that navigates at once.
 */
#include "features/notes/menus/NotebookActions.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/data/notes/NotebookRepository.h"
#include "core/data/notes/TrashRepository.h"
#include "features/notes/menus/MenuTexts.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/settings/SettingsScreens.h"
#include "features/shell/ConfirmPrompt.h"
#include "features/shell/ShellScope.h"
#include "router/AppRouterProvider.h"
#include "ui/widgets/Dialogs.h"
#include "ui/widgets/Toast.h"

#include <QPointer>
#include <QWidget>

namespace vellis {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The repository comes from a future, so the caller is suspended here. The container is taken by
// reference and must be alive at the call; the returned shared_ptr then keeps the repository alive
// through the caller's write.
QCoro::Task<std::shared_ptr<NotebookRepository>> repositoryOf(ProviderContainer& container) {
    co_return co_await container.future(notebookRepositoryProvider);
}

// A destructive yes-or-no question; only an explicit yes counts.
QCoro::Task<bool> confirmed(QWidget* context, ProviderContainer& container, QString title, QString message,
                            QString confirmLabel) {
    const std::shared_ptr<ConfirmPrompt> prompt = container.read(confirmPromptProvider);
    const std::optional<bool> answer = co_await prompt->ask(context, title, message, confirmLabel);
    // A prompt that ends without an answer gives an empty optional, which counts as a no.
    co_return answer.value_or(false);
}

}  // namespace

QCoro::Task<> renameNotebook(QWidget* context, ProviderContainer& container, Notebook notebook) {
    // The coroutine frame would keep only a bare reference to the container during the dialog; the
    // QPointer turns null when the container is destroyed.
    QPointer<ProviderContainer> owner = &container;
    const std::optional<QString> name =
        co_await showNameDialog(context, text(menutexts::notebookNameHint), text(menutexts::renameNotebook),
                                text(menutexts::save), notebook.name);
    // Three reasons to stop: no name came back, the name is unchanged, so a write would achieve
    // nothing, or the container was destroyed during the dialog. The first test must come before
    // *name is read.
    if (!name || *name == notebook.name || !owner) co_return;
    const std::shared_ptr<NotebookRepository> repository = co_await repositoryOf(*owner);
    co_await repository->renameNotebook(notebook.id, *name);
}

QCoro::Task<> duplicateNotebook(ProviderContainer& container, Notebook notebook, bool showSuccess) {
    const std::shared_ptr<NotebookRepository> repository = co_await repositoryOf(container);
    co_await repository->duplicateNotebook(notebook.id);
    if (showSuccess) showVellisToast(text(menutexts::duplicated).arg(notebook.name));
}

QCoro::Task<bool> deleteNotebook(QWidget* context, ProviderContainer& container, Notebook notebook) {
    QPointer<QWidget> view = context;
    QPointer<ProviderContainer> owner = &container;
    const QList<Notebook> notebooks = co_await container.future(notebooksProvider);
    // Checked before the question is asked, so the user never confirms a deletion that is then
    // refused. An empty list is refused as well.
    if (notebooks.size() <= 1) {
        showVellisToast(text(menutexts::onlyNotebook));
        co_return false;
    }
    // The list may have taken time to load. A caller may pass a null context, and that goes on;
    // only a context that existed at the start and has since been destroyed stops the deletion,
    // since the prompt would open on a dangling pointer.
    if ((context && !view) || !owner) co_return false;
    int count = notebook.noteCount;
    // The notebook passed in may carry an old count, so the freshly read list wins. If the
    // caller's copy says 3 and the list says 5, the question names 5; the passed count remains
    // only when the id is not listed.
    for (const Notebook& listed : notebooks)
        if (listed.id == notebook.id) count = listed.noteCount;
    // Zero notes gets a message of its own. Otherwise the first arg() fills in the number and the
    // second the noun: 1 takes the singular text, 2 or more the plural.
    const QString message = count == 0 ? text(menutexts::trashEmptyNotebookMessage)
                                       : text(menutexts::trashNotebookMessage)
                                             .arg(count)
                                             .arg(text(count == 1 ? menutexts::note : menutexts::notes));
    const bool yes =
        co_await confirmed(context, *owner, text(menutexts::trashNotebookTitle).arg(notebook.name), message,
                           text(menutexts::moveToTrash));
    // From here on the view is no longer needed, so only the container is checked.
    if (!yes || !owner) co_return false;
    const std::shared_ptr<TrashRepository> trash = co_await owner->future(trashRepositoryProvider);
    co_await trash->trashNotebook(notebook.id);
    const QString id = notebook.id;
    showVellisToast(text(menutexts::notebookMovedToTrash),
                    ToastAction{text(menutexts::undo), [owner, id] {
                                    if (!owner) return;
                                    // The container and id are passed as parameters, not captured:
                                    // parameters are copied into the coroutine's frame, while
                                    // captures live in the lambda object, a temporary that is gone
                                    // once this statement ends.
                                    runDetached([](QPointer<ProviderContainer> container,
                                                   QString notebookId) -> QCoro::Task<> {
                                        // Tested again inside the coroutine because it works from
                                        // its own QPointer.
                                        if (!container) co_return;
                                        const std::shared_ptr<TrashRepository> trash =
                                            co_await container->future(trashRepositoryProvider);
                                        co_await trash->restoreNotebook(notebookId);
                                    }(owner, id));
                                }});
    co_return true;
}

QCoro::Task<> createNotebook(QWidget* context, ProviderContainer& container) {
    QPointer<ProviderContainer> owner = &container;
    const std::optional<QString> name = co_await showNameDialog(
        context, text(menutexts::notebookNameHint), text(menutexts::newNotebook), text(menutexts::create));
    if (!name || !owner) co_return;
    const std::shared_ptr<NotebookRepository> repository = co_await repositoryOf(*owner);
    co_await repository->createNotebook(*name);
}

QCoro::Task<> renameFolder(QWidget* context, ProviderContainer& container, Folder folder) {
    QPointer<ProviderContainer> owner = &container;
    const std::optional<QString> name =
        co_await showNameDialog(context, text(menutexts::folderNameHint), text(menutexts::renameFolder),
                                text(menutexts::save), folder.name);
    if (!name || *name == folder.name || !owner) co_return;
    const std::shared_ptr<NotebookRepository> repository = co_await repositoryOf(*owner);
    co_await repository->renameFolder(folder.id, *name);
}

QCoro::Task<bool> deleteFolder(QWidget* context, ProviderContainer& container, Folder folder) {
    QPointer<ProviderContainer> owner = &container;
    // Nothing has been awaited yet, so the container reference can be used directly; after the
    // answer only the QPointer may be.
    const bool yes =
        co_await confirmed(context, container, text(menutexts::deleteFolderTitle).arg(folder.name),
                           text(menutexts::deleteFolderMessage), text(menutexts::deleteConfirm));
    if (!yes || !owner) co_return false;
    const std::shared_ptr<TrashRepository> trash = co_await owner->future(trashRepositoryProvider);
    co_await trash->trashFolder(folder.id);
    co_return true;
}

QCoro::Task<> createFolder(QWidget* context, ProviderContainer& container, QString notebookId,
                           std::optional<QString> parentFolderId) {
    QPointer<ProviderContainer> owner = &container;
    const std::optional<QString> name = co_await showNameDialog(
        context, text(menutexts::folderNameHint), text(menutexts::newFolder), text(menutexts::create));
    // There is no old name to compare with, so whatever name the dialog returns is written.
    if (!name || !owner) co_return;
    const std::shared_ptr<NotebookRepository> repository = co_await repositoryOf(*owner);
    co_await repository->createFolder(notebookId, *name, parentFolderId);
}

void openSettingsFromList(QWidget* context, ProviderContainer& container) {
    const std::shared_ptr<AppRouter> router = container.read(appRouterProvider);
    // "/settings": replacing the list pane's page when wide, pushed when narrow.
    if (isExpanded(context))
        router->go(SettingsHubScreenArgs{});
    else
        router->push(SettingsHubScreenArgs{});
}

}  // namespace vellis
