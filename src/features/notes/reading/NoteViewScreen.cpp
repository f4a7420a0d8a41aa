#include "features/notes/reading/NoteViewScreen.h"

#include "features/notes/reading/NoteReadingPane.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/GrainOverlay.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vellis {

NoteViewScreen::NoteViewScreen(ProviderContainer& container, const QString& noteId, QWidget* parent)
    : QWidget(parent), _pane(new NoteReadingPane(container, noteId, true, false, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_pane);
    new GrainOverlay(this);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void NoteViewScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::of(this).colors.paper);
}

}  // namespace vellis
