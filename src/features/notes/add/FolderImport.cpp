#include "features/notes/add/FolderImport.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunOnWorker.h"
#include "base/framework/VellisError.h"
#include "core/text/FolderImportRun.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/add/AddTexts.h"
#include "features/notes/add/RepositoryImportStore.h"
#include "features/notes/providers/FolderImportProviders.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/shell/FilePicker.h"
#include "router/AppRouterProvider.h"

#include <QPointer>

namespace vellis {

QCoro::Task<> importDirectoryAsNotebook(QWidget* context, ProviderContainer& container) {
    QPointer<ProviderContainer> alive(&container);
    const std::shared_ptr<FolderImportController> progress = container.read(folderImportControllerProvider);
    const std::shared_ptr<AppRouter> router = container.read(appRouterProvider);
    const std::shared_ptr<FilePicker> picker = container.read(filePickerProvider);

    std::optional<QString> chosen;
    try {
        chosen = co_await picker->pickFolder(context);
    } catch (const std::exception&) {
        progress->fail(addtexts::pickerFailed);
        co_return;
    }
    if (!chosen) co_return;

    progress->startScanning();
    try {
        const QString root = *chosen;
        // Paths only: the texts are read one by one as their notes are made.
        FolderWalkResult walk = co_await runOnWorker([root] { return walkTextFiles(root); });
        if (walk.files.isEmpty()) {
            progress->fail(addtexts::withSkippedNames(addtexts::nothingToImport, walk.skippedNames));
            co_return;
        }
        if (!alive) throw VellisError("The note store has closed.");
        const std::shared_ptr<NoteRepository> notes = co_await container.future(noteRepositoryProvider);
        const std::shared_ptr<NotebookRepository> notebooks =
            co_await container.future(notebookRepositoryProvider);
        const QString name = importedNotebookName(root);
        const int total = int(walk.files.size());
        RepositoryImportStore store(*notes, *notebooks);
        FolderImportRun run(store, std::move(walk.files));
        const QString notebookId = co_await run.run(name, [progress, total](int done) {
            if (done == 0) {
                progress->beginImport(total);
                return;
            }
            if (progress->state().phase == FolderImportPhase::importing)
                progress->update(progress->state().copyWith(done));
        });
        progress->finish(
            addtexts::withSkippedNames(addtexts::imported(run.imported(), name), walk.skippedNames));
        router->push(NotebookScreenArgs{notebookId, std::nullopt});
    } catch (const std::exception&) {
        progress->fail(addtexts::importFailed);
    }
}

}  // namespace vellis
