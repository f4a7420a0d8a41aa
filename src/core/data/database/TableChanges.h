#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vellis {

class VellisDatabase;

// The feed views follow: the database's announcements for views (each job's changed tables,
// replicated or not) passed on once per turn of the event loop as one set of tables. A job, or a
// burst of them such as a sync pass, reaches each listener once, however many of its tables the
// listener reads.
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
