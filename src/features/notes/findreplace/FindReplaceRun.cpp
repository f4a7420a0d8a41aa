#include "features/notes/findreplace/FindReplaceRun.h"

#include "base/framework/ProviderContainer.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/VersionRepository.h"
#include "core/text/FindReplace.h"
#include "features/notes/findreplace/FindReplaceDialog.h"
#include "features/notes/findreplace/FindReplaceTexts.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "ui/widgets/Toast.h"

#include <QPointer>
#include <QWidget>

namespace vellis {

QCoro::Task<> findAndReplaceInNote(QWidget* pane, ProviderContainer& container, QString noteId) {
    QPointer<QWidget> view = pane;
    QPointer<ProviderContainer> owner = &container;
    auto notesRead = container.future(noteRepositoryProvider);
    auto versionsRead = container.future(versionRepositoryProvider);
    const std::shared_ptr<NoteRepository> repository = co_await std::move(notesRead);
    const std::shared_ptr<VersionRepository> versions = co_await std::move(versionsRead);
    const std::optional<Note> shown = co_await repository->getNote(noteId);
    if (!shown || !view) co_return;
    const Note counted = *shown;
    const std::optional<FindReplaceAnswer> answer = co_await showFindReplaceDialog(
        view, [counted](const QString& find) { return countInNote(counted, find); });
    if (!answer || !owner) co_return;
    const std::optional<Note> fresh = co_await repository->getNote(noteId);
    if (!fresh) co_return;
    const NoteReplacement replaced = replaceInNote(*fresh, answer->find, answer->replace);
    if (replaced.count == 0) co_return;
    co_await versions->snapshotNote(noteId);
    NoteUpdate update;
    update.title = replaced.title;
    update.blocks = replaced.blocks;
    update.summary = replaced.summary;
    update.altGeneration = replaced.altGeneration;
    update.rawTranscript = replaced.rawTranscript;
    co_await repository->updateNote(noteId, update);
    showVellisToast(QString::fromUtf8(replaced.count == 1 ? findreplacetexts::replacedOne
                                                          : findreplacetexts::replacedMany)
                        .arg(replaced.count));
}

}  // namespace vellis
