/*
 * Builds the reading pane's note menu and runs what its entries start. showReadingNoteMenu() turns
 * away a note that capture is still writing, then shows the list from readingNoteMenuItems(),
 * where the note's content decides which entries appear. entry() wraps each action so that a tap
 * does nothing once the pane or container is gone, and otherwise starts it detached with a copy of
 * the host. That copy holds raw pointers, so the actions here that wait take QPointers of their
 * own and test them afterwards. The embedded flag decides whether an action changes the pane's
 * state or uses the router.
 */
#include "features/notes/menus/ReadingNoteMenu.h"

#include "base/framework/AppPaths.h"
#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/data/notes/TrashRepository.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "features/capture/CaptureController.h"
#include "features/capture/view/CaptureStatsFlyout.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/findreplace/FindReplaceRun.h"
#include "features/notes/menus/CopyIconButton.h"
#include "features/notes/menus/MenuTexts.h"
#include "features/notes/menus/NoteActions.h"
#include "features/notes/menus/ReadingMenuTexts.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/reading/HeaderButton.h"
#include "features/notes/reading/ReadingPaneActions.h"
#include "features/settings/SettingsScreens.h"
#include "features/shell/ConfirmPrompt.h"
#include "features/shell/OpenHelpers.h"
#include "features/shell/SelectionState.h"
#include "features/shell/ShellScope.h"
#include "router/AppRouterProvider.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/SideFlyout.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/VellisHost.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

namespace vellis {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The value the transcript panel closes with when its button is clicked; showTranscriptPanel()
// compares against it to tell that from any other way of closing.
const QString kRetranscribe = QStringLiteral("retranscribe");

// An entry that runs only while the pane and the container are still there.
SheetMenuItem entry(const QString& icon, const char* label, const ReadingMenuHost& host,
                    std::function<QCoro::Task<>(ReadingMenuHost)> action, bool destructive = false) {
    QPointer<QWidget> pane = host.pane;
    QPointer<ProviderContainer> owner = host.container;
    SheetMenuItem item;
    item.icon = icon;
    item.label = text(label);
    item.destructive = destructive;
    item.onTap = [pane, owner, host, action = std::move(action)] {
        // The menu can stay open longer than the pane it belongs to. The pointers inside host
        // would then dangle, so the QPointers taken when the entry was built are tested before
        // host is handed on.
        if (!pane || !owner) return;
        runDetached(action(host));
    };
    return item;
}

// Gives a synchronous step the task type that entry() expects. The step is taken by value, so it
// lives in the coroutine's frame and not in the caller's temporary.
QCoro::Task<> run(std::function<void()> step) {
    step();
    co_return;
}

QCoro::Task<> confirmThenDeleteAudio(ReadingMenuHost host, Note note) {
    QPointer<ProviderContainer> owner = host.container;
    const std::shared_ptr<ConfirmPrompt> prompt = host.container->read(confirmPromptProvider);
    const std::optional<bool> answer = co_await prompt->ask(
        host.pane, text(readingmenutexts::deleteAudioTitle), text(readingmenutexts::deleteAudioMessage),
        text(readingmenutexts::deleteConfirm));
    // An empty optional also compares unequal to true, so a dismissed prompt deletes nothing. The
    // pane is not tested because the deletion needs only the container.
    if (answer != true || !owner) co_return;
    co_await deleteNoteAudio(*owner, note);
}

void openVersionHistory(const ReadingMenuHost& host, const QString& noteId) {
    // An embedded pane switches its own mode and passes no note id; otherwise a separate screen is
    // pushed, which has to be told the note.
    if (host.embedded)
        host.container->read(paneModeProvider)->set(PaneMode::versionHistory);
    else
        host.container->read(appRouterProvider)->push(VersionHistoryScreenArgs{noteId, false});
}

void openSettingsFromPane(const ReadingMenuHost& host) {
    const std::shared_ptr<AppRouter> router = host.container->read(appRouterProvider);
    // "/settings" in the wide layout; "/settings/hub" (the hub on the root navigator) when narrow.
    if (isExpanded(host.pane))
        router->go(SettingsHubScreenArgs{});
    else
        router->push(Destination(SettingsHubScreenArgs{}, NavigatorId::root));
}

QWidget* transcriptBody(const QString& transcript) {
    auto* view = new QPlainTextEdit();
    view->setObjectName(QStringLiteral("transcript"));
    view->setPlainText(transcript);
    view->setReadOnly(true);
    // Must follow setReadOnly(), which resets the interaction flags and would drop selection by
    // keyboard.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setFrameShape(QFrame::NoFrame);
    // The view has no parent yet, so the theme is looked up from the host window.
    const VellisTheme theme = Theme::of(VellisHost::window());
    view->setFont(theme.type.body.font(Theme::instance().textScale()));
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, theme.colors.surface);
    palette.setColor(QPalette::Text, theme.colors.ink);
    palette.setColor(QPalette::Highlight, theme.colors.accentSoft);
    palette.setColor(QPalette::HighlightedText, theme.colors.ink);
    view->setPalette(palette);
    return view;
}

}  // namespace

// Each entry captures its own copy of what it needs from the note, so the list may outlive the
// argument. A note without blocks, transcript, stats or audio gets six entries: Edit, Version
// history, Export Markdown, Copy Markdown, Settings and Delete.
QList<SheetMenuItem> readingNoteMenuItems(const ReadingMenuHost& host, const Note& note) {
    const bool hasBlocks = !note.blocks.isEmpty();
    const bool hasTranscript = note.rawTranscript.has_value();
    QList<SheetMenuItem> items;
    items << entry(VellisIcons::pen(), readingmenutexts::edit, host,
                   [note](ReadingMenuHost at) { return run([at, note] { at.actions->startEdit(note); }); });
    if (hasBlocks) {
        items << entry(
            VellisIcons::search(), readingmenutexts::findReplace, host,
            [id = note.id](ReadingMenuHost at) { return findAndReplaceInNote(at.pane, *at.container, id); });
    }
    if (hasTranscript) {
        items << entry(VellisIcons::refresh(), readingmenutexts::regenerate, host,
                       [note](ReadingMenuHost at) { return at.actions->startRegenerate(note, note.style); });
    }
    if (hasBlocks) {
        // Calls the same action as Regenerate, with true as a third argument, and depends on
        // blocks instead of a transcript.
        items << entry(
            VellisIcons::bulletList(),
            note.summary.isEmpty() ? readingmenutexts::generateSummary : readingmenutexts::regenerateSummary,
            host, [note](ReadingMenuHost at) { return at.actions->startRegenerate(note, note.style, true); });
    }
    if (hasTranscript) {
        items << entry(VellisIcons::transcript(), readingmenutexts::viewTranscript, host,
                       [note](ReadingMenuHost at) { return showTranscriptPanel(at, note); });
    }
    items << entry(
        VellisIcons::history(), readingmenutexts::versionHistory, host,
        [id = note.id](ReadingMenuHost at) { return run([at, id] { openVersionHistory(at, id); }); });
    if (note.captureStats) {
        items << entry(
            VellisIcons::chart(), readingmenutexts::captureStats, host,
            [stats = *note.captureStats](ReadingMenuHost at) { return showCaptureStats(at.pane, stats); });
    }
    items << entry(VellisIcons::file(), readingmenutexts::exportMarkdown, host,
                   [note](ReadingMenuHost at) { return shareNoteMarkdown(at.pane, *at.container, note); });
    items << entry(VellisIcons::copy(), readingmenutexts::copyMarkdown, host,
                   [note](ReadingMenuHost at) { return copyNoteMarkdown(*at.container, note); });
    // A backup id alone is enough to offer the export, while deleting needs a local path: a note
    // with only a backup gets the first entry but not the second.
    if (note.audioPath || note.audioBackupId) {
        items << entry(VellisIcons::share(), readingmenutexts::exportAudio, host,
                       [note](ReadingMenuHost at) { return shareNoteAudio(at.pane, *at.container, note); });
    }
    if (note.audioPath) {
        items << entry(VellisIcons::trash(), readingmenutexts::deleteAudio, host,
                       [note](ReadingMenuHost at) { return confirmThenDeleteAudio(at, note); });
    }
    items << entry(VellisIcons::settings(), readingmenutexts::settings, host,
                   [](ReadingMenuHost at) { return run([at] { openSettingsFromPane(at); }); });
    items << entry(
        VellisIcons::trash(), readingmenutexts::deleteLabel, host,
        [id = note.id](ReadingMenuHost at) { return trashNoteFromPane(at, id); }, true);
    return items;
}

QCoro::Task<> showReadingNoteMenu(QWidget* anchor, ReadingMenuHost host, Note note) {
    // Checked when the menu opens, before any entry can act on a note that capture still has
    // active.
    if (host.container->read(captureControllerProvider)->state().activeNoteId == note.id) {
        showVellisToast(text(menutexts::stillBeingCreated));
        co_return;
    }
    co_await showSheetMenu(anchor, readingNoteMenuItems(host, note));
}

QCoro::Task<> trashNoteFromPane(ReadingMenuHost host, QString noteId) {
    QPointer<QWidget> pane = host.pane;
    QPointer<ProviderContainer> owner = host.container;
    // The container is used here without a test, so it must be alive when this is called; the menu
    // entry checks that just before.
    const std::shared_ptr<TrashRepository> trash = co_await owner->future(trashRepositoryProvider);
    co_await trash->trashNote(noteId);
    if (!owner) co_return;
    // An embedded pane is emptied by clearing the selection. A pane on its own page is popped, but
    // only if it still exists; otherwise the pop would hit whatever page is on top by then.
    if (host.embedded)
        owner->read(selectedNoteProvider)->clear();
    else if (pane)
        owner->read(appRouterProvider)->pop();
    // Reached even when the pane has gone, since the undo needs only the container and the id.
    offerTrashUndo(*owner, noteId);
}

QCoro::Task<> showTranscriptPanel(ReadingMenuHost host, Note note) {
    QPointer<QWidget> pane = host.pane;
    QPointer<ProviderContainer> owner = host.container;
    const std::optional<QString> local = localAudioPathFor(note.audioPath, note.audioBackupId, appDataDir());
    if (!pane || !owner) co_return;
    const QString transcript = note.rawTranscript.value_or(QString());
    // Without a local recording the panel still opens, but with the copy button alone.
    const bool canRetranscribe = local.has_value();
    const std::optional<QVariant> closedWith = co_await showSideFlyout(
        pane, [transcript] { return transcriptBody(transcript); }, text(readingmenutexts::transcriptTitle),
        [transcript, canRetranscribe] {
            QList<QWidget*> actions;
            if (canRetranscribe) {
                auto* retranscribe =
                    new HeaderButton(VellisIcons::refresh(), text(readingmenutexts::retranscribe));
                retranscribe->setObjectName(QStringLiteral("retranscribe"));
                // The button is also the connection's context object, so the handler, which
                // captures it, is disconnected when the button is destroyed.
                QObject::connect(retranscribe, &QAbstractButton::clicked, retranscribe, [retranscribe] {
                    if (SideFlyoutPanel* panel = SideFlyoutPanel::of(retranscribe))
                        panel->close(kRetranscribe);
                });
                actions << retranscribe;
            }
            actions << new CopyIconButton(transcript, VellisHost::timers());
            return actions;
        });
    // Goes on only if the panel was closed by its own button. The pane and container are tested
    // again because the panel may have been open for long, and the test of local guards the
    // dereference below.
    if (!closedWith || closedWith->toString() != kRetranscribe || !pane || !owner || !local) co_return;
    const std::shared_ptr<ConfirmPrompt> prompt = owner->read(confirmPromptProvider);
    const std::optional<bool> answer = co_await prompt->ask(pane, text(readingmenutexts::retranscribeTitle),
                                                            text(readingmenutexts::retranscribeMessage),
                                                            text(readingmenutexts::retranscribe));
    if (answer != true || !pane || !owner) co_return;
    NewNoteTarget target;
    target.mediaPath = *local;
    // Naming the existing note makes this a redo of it, and recordHistory goes with the prompt's
    // promise that the current version is kept.
    target.redoNoteId = note.id;
    target.recordHistory = true;
    openCapture(pane, *owner, target);
}

}  // namespace vellis
