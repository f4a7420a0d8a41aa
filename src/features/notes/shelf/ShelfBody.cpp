/*
 * Swaps the page that stands in for a list, keeping the list widget alive but hidden; `view` must
 * not already be a child of `body`, or it would be deleted too.
 */
#include "features/notes/shelf/ShelfBody.h"

#include <QVBoxLayout>
#include <QWidget>

namespace vellis {

void showInShelfBody(QWidget* body, QWidget* list, QWidget* view) {
    auto* layout = static_cast<QVBoxLayout*>(body->layout());
    for (QWidget* old : body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (old == list) continue;
        layout->removeWidget(old);
        // Deletion waits for the event loop, so the old view is hidden at once.
        old->hide();
        old->deleteLater();
    }
    list->setVisible(view == nullptr);
    if (view) layout->addWidget(view, 1);
}

}  // namespace vellis
