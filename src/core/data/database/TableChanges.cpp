#include "core/data/database/TableChanges.h"

#include "core/data/database/VellisDatabase.h"

#include <QMetaObject>

#include <utility>

namespace vellis {

TableChanges::TableChanges(VellisDatabase& database, QObject* parent) : QObject(parent) {
    connect(&database, &VellisDatabase::tablesChangedForViews, this, &TableChanges::collect);
}

void TableChanges::collect(const QStringList& tables) {
    if (tables.isEmpty()) return;
    for (const QString& table : tables) _pending.insert(table);
    if (_flushQueued) return;
    _flushQueued = true;
    // Posted behind the announcements already queued, so those join this one.
    QMetaObject::invokeMethod(this, &TableChanges::flush, Qt::QueuedConnection);
}

void TableChanges::flush() {
    _flushQueued = false;
    const QSet<QString> tables = std::exchange(_pending, {});
    if (!tables.isEmpty()) Q_EMIT changed(tables);
}

}  // namespace vellis
