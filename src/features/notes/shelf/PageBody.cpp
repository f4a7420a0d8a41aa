#include "features/notes/shelf/PageBody.h"

#include "ui/widgets/GrainOverlay.h"

#include <QVBoxLayout>
#include <QWidget>

namespace vellis {

void replacePageBody(QWidget* page, QVBoxLayout* column, QPointer<QWidget>& body, QWidget* view) {
    if (body) {
        column->removeWidget(body);
        body->hide();
        body->deleteLater();
    }
    body = view;
    column->addWidget(view, 1);
    if (auto* grain = page->findChild<GrainOverlay*>(QString(), Qt::FindDirectChildrenOnly)) grain->raise();
}

}  // namespace vellis
