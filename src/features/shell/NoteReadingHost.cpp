#include "features/shell/NoteReadingHost.h"

#include "base/framework/ProviderContainer.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/capture/CaptureScreen.h"
#include "features/notes/EmbeddedEditor.h"
#include "features/notes/NoteScreens.h"
#include "features/settings/SettingsScreens.h"
#include "features/shell/ReadingPanePlaceholder.h"
#include "features/shell/SelectionState.h"
#include "router/ScreenRegistry.h"
#include "ui/widgets/GrainOverlay.h"

#include <QResizeEvent>

namespace vellis {
namespace {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

}  // namespace

NoteReadingHost::NoteReadingHost(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _grain(new GrainOverlay(this)) {
    setFocusPolicy(Qt::NoFocus);
    const auto watch = [this](StateNotifier* notifier) {
        connect(notifier, &StateNotifier::changed, this, &NoteReadingHost::refresh);
    };
    watch(container.read(settingsPaneProvider).get());
    watch(container.read(captureInPaneProvider).get());
    watch(container.read(composeTargetProvider).get());
    watch(container.read(selectedNoteProvider).get());
    watch(container.read(paneModeProvider).get());
    refresh();
}

void NoteReadingHost::setInSettings(bool inSettings) {
    if (inSettings == _inSettings) return;
    _inSettings = inSettings;
    refresh();
}

ReadingPaneSelection NoteReadingHost::selection() const {
    ReadingPaneSelection selection;
    selection.settingsPanes = _container.read(settingsPaneProvider)->state();
    selection.captureRequested = _container.read(captureInPaneProvider)->state().has_value();
    selection.composing = _container.read(composeTargetProvider)->state().has_value();
    selection.selectedNote = _container.read(selectedNoteProvider)->state();
    selection.paneMode = _container.read(paneModeProvider)->state();
    selection.inSettings = _inSettings;
    return selection;
}

void NoteReadingHost::refresh() {
    ReadingPaneContent next = readingPaneContentFor(selection());
    if (next == _shown && _content) return;
    if (_content) {
        _content->hide();
        _content->deleteLater();
    }
    _shown = std::move(next);
    _content = buildFor(_shown);
    _content->setParent(this);
    _content->setGeometry(rect());
    _content->show();
    _grain->raise();
}

QWidget* NoteReadingHost::buildFor(const ReadingPaneContent& content) {
    const auto registry = _container.read(screenRegistryProvider);
    return std::visit(Overloaded{
                          [&](const SettingsPaneContent& settings) {
                              return registry->build(SettingsPageScreenArgs{settings.pane, true});
                          },
                          [&](const CapturePaneContent&) {
                              const CaptureInPaneRequest request =
                                  *_container.read(captureInPaneProvider)->state();
                              return registry->build(CaptureScreenArgs{
                                  request.target.value_or(NewNoteTarget{}), request.reopen, true});
                          },
                          [&](const ComposePaneContent&) { return buildCompose(); },
                          [&](const PlaceholderPaneContent& placeholder) -> QWidget* {
                              return new ReadingPanePlaceholder(placeholder.inSettings);
                          },
                          [&](const NotePaneContent& note) { return buildNote(note); },
                      },
                      content);
}

QWidget* NoteReadingHost::buildCompose() {
    ProviderContainer* container = &_container;
    const ComposeTarget target = *_container.read(composeTargetProvider)->state();
    EmbeddedEditorRequest request;
    request.notebookId = target.notebookId;
    request.folderId = target.folderId;
    request.onSaved = [container](std::optional<QString> savedNoteId) {
        container->read(composeTargetProvider)->clear();
        if (savedNoteId) container->read(selectedNoteProvider)->set(*savedNoteId);
        container->read(paneModeProvider)->set(PaneMode::read);
    };
    request.onCancel = [container] { container->read(composeTargetProvider)->clear(); };
    return _container.read(embeddedEditorProvider)->build(request);
}

QWidget* NoteReadingHost::buildNote(const NotePaneContent& note) {
    ProviderContainer* container = &_container;
    switch (note.mode) {
        case PaneMode::edit: {
            EmbeddedEditorRequest request;
            request.noteId = note.noteId;
            request.onSaved = [container](std::optional<QString>) {
                container->read(paneModeProvider)->set(PaneMode::read);
            };
            request.onCancel = [container] { container->read(paneModeProvider)->set(PaneMode::read); };
            return _container.read(embeddedEditorProvider)->build(request);
        }
        case PaneMode::versionHistory:
            return _container.read(screenRegistryProvider)
                ->build(VersionHistoryScreenArgs{note.noteId, true});
        case PaneMode::read:
            break;
    }
    return _container.read(screenRegistryProvider)->build(NoteReadingPaneArgs{note.noteId, false, true});
}

void NoteReadingHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_content) _content->setGeometry(rect());
}

}  // namespace vellis
