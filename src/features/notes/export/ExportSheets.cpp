#include "features/notes/export/ExportSheets.h"

#include "base/framework/ProviderContainer.h"
#include "features/notes/export/ExportActions.h"
#include "features/notes/export/ExportDialogView.h"
#include "features/notes/export/ExportTexts.h"
#include "features/notes/providers/NoteListProviders.h"
#include "ui/theme/VellisColors.h"
#include "ui/widgets/DialogFrame.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/VellisHost.h"

#include <QPointer>
#include <QWidget>

namespace vellis {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

struct ExportChoice {
    bool archive = false;
    QStringList picks;
};

QCoro::Task<std::optional<ExportChoice>> askExport(
    QWidget* context, QString title, std::function<ExportDialogView*(ModalOverlay*, QWidget*)> body) {
    QWidget* window = VellisHost::windowFor(context);
    if (!window) co_return std::nullopt;
    auto* frame = new DialogFrame(title, window);
    auto* overlay = new ModalOverlay(window, withAlpha(Qt::black, kDimBarrierAlpha), true);
    frame->addBody(body(overlay, frame));
    overlay->setContent(frame, &DialogFrame::placement);
    overlay->open();
    const QVariant result = co_await overlay->result();
    if (!result.isValid()) co_return std::nullopt;
    const QVariantList values = result.toList();
    co_return ExportChoice{values.value(0).toBool(), values.value(1).toStringList()};
}

}  // namespace

QCoro::Task<> showNotebookExportSheet(QWidget* context, ProviderContainer& container, QString notebookId) {
    QPointer<QWidget> view = context;
    QPointer<ProviderContainer> owner = &container;
    const QList<Notebook> notebooks = co_await container.future(notebooksProvider);
    if ((context && !view) || !owner) co_return;
    if (notebooks.isEmpty()) {
        showVellisToast(text(exporttexts::noNotebooks));
        co_return;
    }
    const std::optional<ExportChoice> choice =
        co_await askExport(view, text(exporttexts::exportNotebooks),
                           [notebooks, notebookId](ModalOverlay* overlay, QWidget* parent) {
                               return new ExportDialogView(overlay, notebooks, notebookId, parent);
                           });
    if (!choice || choice->picks.isEmpty() || (context && !view) || !owner) co_return;
    QList<Notebook> picks;
    for (const Notebook& notebook : notebooks)
        if (choice->picks.contains(notebook.id)) picks << notebook;
    if (choice->archive)
        co_await exportNotebooksAsArchive(view, *owner, picks);
    else
        co_await exportNotebooksToDirectory(view, *owner, picks);
}

QCoro::Task<> showFolderExportSheet(QWidget* context, ProviderContainer& container, Folder folder) {
    QPointer<QWidget> view = context;
    QPointer<ProviderContainer> owner = &container;
    const QString name = folder.name;
    const std::optional<ExportChoice> choice = co_await askExport(
        context, text(exporttexts::exportFolder), [name](ModalOverlay* overlay, QWidget* parent) {
            return new ExportDialogView(overlay, name, parent);
        });
    if (!choice || (context && !view) || !owner) co_return;
    co_await exportFolder(view, *owner, folder, choice->archive);
}

}  // namespace vellis
