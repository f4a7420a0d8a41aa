#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>

namespace vellis::testing {

// The sync side of the loopback service: per account an append-only log of sealed changesets
// with cursors from 1, and the snapshots devices uploaded. Tests shape it with the hooks below.
class SyncLog {
public:
    struct Entry {
        qint64 cursor = 0;
        QString deviceId;
        QString ciphertext;
    };
    struct Answer {
        int status;
        nlohmann::ordered_json body;
    };

    static bool serves(const QByteArray& method, const QByteArray& endpoint);
    // One request of the signed-in account `email`; query is the URL query as sent.
    Answer answer(const QString& email, const QByteArray& method, const QByteArray& endpoint,
                  const QByteArray& query, const QByteArray& body);

    // Hooks.
    void setPageSize(int items) { _pageSize = items; }
    // A pull's answer says snapshotDue once this many items were added after the newest snapshot;
    // 0 never says it.
    void setSnapshotDueAfter(int items) { _snapshotDueAfter = items; }
    // Items up to this cursor are gone: a pull after a lower cursor answers bootstrapRequired.
    void setFloor(qint64 cursor) { _floor = cursor; }
    // Bootstrap answers the newest snapshot whatever "before" says (a faulty service).
    void setIgnoreBefore(bool ignore) { _ignoreBefore = ignore; }
    // Empties every account's log and snapshots; cursors start again from 1.
    void reset();
    // The same for one account, as its reset does.
    void resetAccount(const QString& email) { _logs.remove(email); }

    // Adds an item as a push would; its cursor.
    qint64 append(const QString& email, const QString& deviceId, const QString& ciphertext);
    void addSnapshot(const QString& email, qint64 cursor, const QString& deviceId, const QString& ciphertext);
    QList<Entry> items(const QString& email) const { return _logs.value(email).items; }
    QList<Entry> snapshots(const QString& email) const { return _logs.value(email).snapshots; }

private:
    struct AccountLog {
        QList<Entry> items;
        QList<Entry> snapshots;  // in upload order
        qint64 nextCursor = 1;
    };

    Answer pull(AccountLog& log, const QByteArray& query) const;
    Answer bootstrap(const AccountLog& log, const QByteArray& query) const;

    QHash<QString, AccountLog> _logs;
    int _pageSize = 100;
    int _snapshotDueAfter = 0;
    qint64 _floor = 0;
    bool _ignoreBefore = false;
};

}  // namespace vellis::testing
