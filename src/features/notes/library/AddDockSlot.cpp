#include "features/notes/library/AddDockSlot.h"

#include "base/framework/RunDetached.h"
#include "features/notes/add/AddDock.h"

#include <QPointer>

namespace vellis {

QWidget* makeAddDock(QWidget* page, ProviderContainer& container, AddSheetOptions options) {
    auto* dock = new AddDock(page);
    ProviderContainer* owner = &container;
    const QPointer<QWidget> context(page);
    QObject::connect(dock, &AddDock::tapped, dock, [owner, context, options] {
        if (context) runDetached(showAddSheet(context, *owner, options));
    });
    return dock;
}

void raiseAddDock(QWidget* dock) {
    dock->raise();
    if (auto* addDock = qobject_cast<AddDock*>(dock); addDock && addDock->button())
        addDock->button()->raise();
}

}  // namespace vellis
