#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vellis {

class VellisDatabase;

// Gathers the database's announcements, both the replicated ones (tablesChanged) and those only
// views hear (tablesChangedForViews), and passes them on once per turn of the event loop as one
// set of tables. A transaction, or a burst of them such as a sync pass, reaches each listener
// once, however many of its tables the listener reads.
class TableChanges : public QObject {
    Q_OBJECT

public:
    explicit TableChanges(VellisDatabase& database, QObject* parent = nullptr);

Q_SIGNALS:
    void changed(const QSet<QString>& tables);

private:
    void collect(const QStringList& tables);
    void flush();

    QSet<QString> _pending;
    bool _flushQueued = false;
};

}  // namespace vellis
