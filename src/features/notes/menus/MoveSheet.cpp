#include "features/notes/menus/MoveSheet.h"

#include "base/framework/ProviderContainer.h"
#include "core/data/notes/FolderTree.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NotebookRepository.h"
#include "features/notes/menus/MoveSheetTexts.h"
#include "features/notes/menus/MoveSheetView.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "ui/theme/VellisColors.h"
#include "ui/widgets/DialogFrame.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/VellisHost.h"

#include <QPointer>

namespace vellis {

namespace {

constexpr int kMaxSheetHeight = 560;
constexpr double kSheetHeightShare = 0.75;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QRect sheetPlacement(QSize window, QWidget* frame) {
    const QRect centred = DialogFrame::placement(window, frame);
    const int height = qMin(kMaxSheetHeight, int(window.height() * kSheetHeightShare));
    return {centred.x(), (window.height() - height) / 2, centred.width(), height};
}

// Shows the picker; true once a move succeeded, nothing when dismissed.
QCoro::Task<std::optional<bool>> openMoveSheet(QWidget* context, ProviderContainer& container,
                                               MoveSheetConfig config) {
    QWidget* window = VellisHost::windowFor(context);
    if (!window) co_return std::nullopt;
    auto* frame = new DialogFrame(QString(), window);
    if (auto* title = frame->findChild<PlainTextBlock*>(QStringLiteral("dialog-title"))) title->hide();
    auto* overlay = new ModalOverlay(window, withAlpha(Qt::black, kDimBarrierAlpha), true);
    frame->addBody(new MoveSheetView(container, std::move(config), overlay, frame));
    overlay->setContent(frame, sheetPlacement);
    overlay->open();
    const QVariant result = co_await overlay->result();
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toBool();
}

QCoro::Task<std::shared_ptr<NotebookRepository>> repositoryOf(ProviderContainer& container) {
    co_return co_await container.future(notebookRepositoryProvider);
}

QCoro::Task<> moveNoteTo(ProviderContainer& container, QString noteId, QString notebookId,
                         std::optional<QString> folderId) {
    const std::shared_ptr<NoteRepository> notes = co_await container.future(noteRepositoryProvider);
    co_await notes->moveNote(noteId, notebookId, folderId);
}

QCoro::Task<> moveNotebookTo(ProviderContainer& container, QString notebookId, QString targetNotebookId,
                             std::optional<QString> folderId) {
    const std::shared_ptr<NotebookRepository> repository = co_await repositoryOf(container);
    co_await repository->moveNotebookIntoFolder(notebookId, targetNotebookId, folderId);
}

QCoro::Task<> moveFolderTo(ProviderContainer& container, QString folderId, QString notebookId,
                           std::optional<QString> parentId) {
    const std::shared_ptr<NotebookRepository> repository = co_await repositoryOf(container);
    co_await repository->moveFolder(folderId, notebookId, parentId);
}

QCoro::Task<> folderToNotebook(ProviderContainer& container, QString folderId) {
    const std::shared_ptr<NotebookRepository> repository = co_await repositoryOf(container);
    co_await repository->convertFolderToNotebook(folderId);
}

}  // namespace

QCoro::Task<std::optional<bool>> showMoveSheet(QWidget* context, ProviderContainer& container, Note note) {
    MoveSheetConfig config;
    config.title = text(movetexts::moveToNotebook);
    config.doneToast = text(movetexts::noteMoved);
    config.currentNotebookId = note.notebookId;
    config.currentFolderId = note.folderId;
    config.pick = [id = note.id](ProviderContainer& owner, QString notebookId,
                                 std::optional<QString> folderId) {
        return moveNoteTo(owner, id, notebookId, folderId);
    };
    co_return co_await openMoveSheet(context, container, std::move(config));
}

QCoro::Task<bool> showNotebookMoveSheet(QWidget* context, ProviderContainer& container, Notebook notebook) {
    MoveSheetConfig config;
    config.title = text(movetexts::moveToFolder);
    config.doneToast = text(movetexts::notebookMoved);
    config.excludeNotebookIds = {notebook.id};
    config.emptyRootHint = text(movetexts::needAnotherNotebook);
    config.pick = [id = notebook.id](ProviderContainer& owner, QString notebookId,
                                     std::optional<QString> folderId) {
        return moveNotebookTo(owner, id, notebookId, folderId);
    };
    const std::optional<bool> moved = co_await openMoveSheet(context, container, std::move(config));
    co_return moved.value_or(false);
}

QCoro::Task<bool> showFolderMoveSheet(QWidget* context, ProviderContainer& container, Folder folder) {
    QPointer<QWidget> view = context;
    QPointer<ProviderContainer> owner = &container;
    const std::shared_ptr<NotebookRepository> repository = co_await repositoryOf(container);
    const QList<Folder> folders = co_await repository->getFolders(folder.notebookId);
    if ((context && !view) || !owner) co_return false;
    MoveSheetConfig config;
    config.title = text(movetexts::moveFolder);
    config.doneToast = text(movetexts::folderMoved);
    config.currentNotebookId = folder.notebookId;
    config.currentFolderId = folder.parentId;
    const QStringList excluded = foldertree::subtreeIds(folders, folder.id);
    config.excludeFolderIds = QSet<QString>(excluded.begin(), excluded.end());
    config.specialLabel = text(movetexts::newNotebook);
    config.specialSubtitle = text(movetexts::ownNotebook);
    config.onSpecial = [id = folder.id](ProviderContainer& target) { return folderToNotebook(target, id); };
    config.pick = [id = folder.id](ProviderContainer& target, QString notebookId,
                                   std::optional<QString> parentId) {
        return moveFolderTo(target, id, notebookId, parentId);
    };
    const std::optional<bool> moved = co_await openMoveSheet(view, *owner, std::move(config));
    co_return moved.value_or(false);
}

}  // namespace vellis
