#include "features/account/providers/SyncProviders.h"

#include "base/framework/PreferencesStoreProvider.h"
#include "features/account/providers/AccountProviders.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/providers/OpenNoteStore.h"

#include <QGuiApplication>
#include <QPointer>

namespace vellis {

namespace {

QCoro::Task<SyncController::NoteStore> startedNoteStore(QPointer<ProviderContainer> container) {
    if (!container) throw ProviderError(QStringLiteral("the program is closing"));
    const std::shared_ptr<OpenNoteStore> open = co_await container->future(noteStoreProvider);
    // Both share the open store's lifetime.
    co_return SyncController::NoteStore{
        std::shared_ptr<VellisDatabase>(open, open->db.get()),
        std::shared_ptr<NotebookRepository>(open, open->repositories.notebooks.get()),
        std::shared_ptr<SyncHousekeeping>(open, open->repositories.housekeeping.get())};
}

std::shared_ptr<void> observeResume(std::function<void()> resumed) {
    auto* receiver = new QObject;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, receiver,
                         [resumed = std::move(resumed)](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive) resumed();
                         });
    }
    return std::shared_ptr<void>(receiver, [](void* held) { static_cast<QObject*>(held)->deleteLater(); });
}

}  // namespace

const Provider<MergePromptController> mergePromptProvider{
    "mergePrompt", [](Ref&) { return std::make_shared<MergePromptController>(); }};

const Provider<SyncController> syncControllerProvider{
    "syncController", [](Ref& ref) {
        SyncController::Services services;
        services.account = ref.watch(accountControllerProvider);
        services.preferences = ref.watch(preferencesStoreProvider);
        services.mergePrompt = ref.watch(mergePromptProvider);
        services.noteStore = [container = QPointer<ProviderContainer>(&ref.container())] {
            return startedNoteStore(container);
        };
        services.observeResume = observeResume;
        return std::make_shared<SyncController>(std::move(services));
    }};

const Provider<MergeChoiceDialog> mergeChoiceDialogProvider{
    "mergeChoiceDialog", [](Ref&) { return std::make_shared<MergeChoiceDialog>(); }};

}  // namespace vellis
