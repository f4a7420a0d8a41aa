#include "features/notes/editor/NoteEditScreen.h"

#include "features/notes/editor/VellisEditor.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/GrainOverlay.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vellis {

NoteEditScreen::NoteEditScreen(ProviderContainer& container, std::optional<QString> noteId,
                               std::optional<QString> notebookId, std::optional<QString> folderId,
                               QWidget* parent)
    : QWidget(parent),
      _editor(new VellisEditor(
          container,
          EditorOptions{std::move(noteId), std::move(notebookId), std::move(folderId), false, {}, {}},
          this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_editor);
    new GrainOverlay(this);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

bool NoteEditScreen::takeBackRequest() {
    _editor->requestLeave();
    return true;
}

void NoteEditScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::of(this).colors.paper);
}

}  // namespace vellis
