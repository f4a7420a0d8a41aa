#include "features/shell/NoteReadingHost.h"

#include "core/framework/ProviderContainer.h"
#include "ui/widgets/GrainOverlay.h"
#include "features/shell/ReadingPanePlaceholder.h"
#include "features/shell/SelectionState.h"
#include "standins/CaptureInPaneController.h"
#include "router/ScreenRegistry.h"

#include <QResizeEvent>

namespace vellis {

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

void NoteReadingHost::refresh() {
    const auto& settings = _container.read(settingsPaneProvider)->state();
    const auto selected = _container.read(selectedNoteProvider)->state();
    QString key;
    if (!settings.empty()) {
        key = QStringLiteral("settings-%1-%2").arg(settings.size()).arg(static_cast<int>(settings.back()));
    } else if (_container.read(captureInPaneProvider)->state()) {
        key = QStringLiteral("capture-pane");
    } else if (_container.read(composeTargetProvider)->state()) {
        key = QStringLiteral("compose");
    } else if (!selected) {
        key = _inSettings ? QStringLiteral("placeholder-settings") : QStringLiteral("placeholder");
    } else {
        switch (_container.read(paneModeProvider)->state()) {
            case PaneMode::edit:
                key = QStringLiteral("edit-") + *selected;
                break;
            case PaneMode::versionHistory:
                key = QStringLiteral("versions-") + *selected;
                break;
            case PaneMode::read:
                key = QStringLiteral("read-") + *selected;
                break;
        }
    }
    if (key == _key && _content) return;
    if (_content) {
        _content->hide();
        _content->deleteLater();
    }
    _key = key;
    _content = buildFor(key);
    _content->setParent(this);
    _content->setGeometry(rect());
    _content->show();
    _grain->raise();
}

QWidget* NoteReadingHost::buildFor(const QString& key) {
    const auto registry = _container.read(screenRegistryProvider);
    ProviderContainer* container = &_container;
    if (key.startsWith(u"settings-")) {
        return registry->build(
            settingsPaneScreen(_container.read(settingsPaneProvider)->state().back(), true));
    }
    if (key == u"capture-pane") {
        const auto request = *_container.read(captureInPaneProvider)->state();
        return registry->build(
            CaptureScreenArgs{request.target.value_or(NewNoteTarget{}), request.reopen, true});
    }
    if (key == u"compose") {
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
        return registry->buildEditor(request);
    }
    if (key.startsWith(u"placeholder")) return new ReadingPanePlaceholder(_inSettings);
    const QString noteId = *_container.read(selectedNoteProvider)->state();
    if (key.startsWith(u"edit-")) {
        EmbeddedEditorRequest request;
        request.noteId = noteId;
        request.onSaved = [container](std::optional<QString>) {
            container->read(paneModeProvider)->set(PaneMode::read);
        };
        request.onCancel = [container] { container->read(paneModeProvider)->set(PaneMode::read); };
        return registry->buildEditor(request);
    }
    if (key.startsWith(u"versions-")) return registry->build(VersionHistoryScreenArgs{noteId, true});
    return registry->build(NoteReadingPaneArgs{noteId, false, true});
}

void NoteReadingHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_content) _content->setGeometry(rect());
}

}  // namespace vellis
