#pragma once

#include "base/framework/Clock.h"
#include "core/data/database/DbWorker.h"
#include "core/data/database/NoteSchema.h"
#include "replication/SqlCrdt.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <type_traits>

namespace vellis {

// The open note database: one SQLCipher connection on its own database thread, with the
// replication layer over it. Everything that touches the connection runs as a job on that
// thread; the object itself belongs to the thread that opened it, where the table-change
// announcements arrive.
class VellisDatabase : public QObject {
    Q_OBJECT

public:
    static constexpr int kSchemaVersion = NoteSchema::kVersion;

    // Opens (or creates) the file at path with the key (as SqliteConnection::open applies it, a
    // file keyed the old way re-keyed once), brings an older file to the current schema version in
    // one exclusive transaction (a newer file is used as it is) and starts the replication layer as
    // nodeId. The folder of path is created first. Throws SqliteException (a wrong key shows as
    // "file is not a database … (code 26)") or DatabaseOpenError (also for a newer file that lacks
    // a table or column); the connection is closed then.
    static QCoro::Task<std::unique_ptr<VellisDatabase>> open(
        QString key, QString nodeId, QString path, const Clock& wallClock = SystemClock::instance());

    ~VellisDatabase() override;  // closes the connection if it is still open

    // Completes when the connection is closed. Jobs handed in before it still run first.
    QCoro::Task<> close();
    // The same, blocking the calling thread until the connection is closed: for disposal, where
    // nothing may be left waiting.
    void closeNow();
    bool isOpen() const { return _crdt != nullptr; }

    // The replication layer. Use it only inside a job on the database thread.
    SqlCrdt& crdt() { return *_crdt; }
    DbWorker& worker() { return _worker; }

    // Runs job(crdt) on the database thread; its result or exception comes back to the caller.
    template <class F>
    auto run(F job) -> QCoro::Task<std::invoke_result_t<F, SqlCrdt&>> {
        return _worker.run([this, job = std::move(job)]() mutable {
            const ViewAnnouncement announcement(*this);
            return job(openCrdt());
        });
    }
    // Tells the views, and only them, that a write the replication layer does not announce (rows
    // erased without tombstones, full-text rows) changed these tables. Called from inside a job,
    // after its commit. Sync never hears it.
    void announceToViews(const QStringList& tables);

    // As run, blocking the calling thread until the job is done.
    template <class F>
    auto runBlocking(F job) -> std::invoke_result_t<F, SqlCrdt&> {
        return _worker.runBlocking([this, &job]() {
            const ViewAnnouncement announcement(*this);
            return job(openCrdt());
        });
    }

Q_SIGNALS:
    // A write or merge changed these tables, stamped with hlc (its text form). Delivered on the
    // thread the database was opened from, after the write committed. Sync follows this.
    void tablesChanged(const QStringList& tables, const QString& hlc);
    // What views follow: every table a job changed, announced by replication or by
    // announceToViews, as one signal when the job ends, before the job's caller resumes.
    void tablesChangedForViews(const QStringList& tables);

private:
    // Gathers what a job announces and hands it to the views when the job ends, however it ends.
    class ViewAnnouncement {
    public:
        explicit ViewAnnouncement(VellisDatabase& database);
        ~ViewAnnouncement();

    private:
        VellisDatabase& _database;
    };

    explicit VellisDatabase(const Clock& wallClock);
    void addForViews(const QStringList& tables);

    SqlCrdt& openCrdt();  // throws DatabaseOpenError once closed
    void openOnWorker(const QString& key, const QString& nodeId, const QString& path);
    void closeOnWorker();

    DbWorker _worker;  // first member: destroyed last, after every job has finished
    const Clock& _wallClock;
    sqlite3* _db = nullptr;
    std::unique_ptr<SqlCrdt> _crdt;
    int _listenerId = 0;
    // Database thread only: whether a job runs, and the tables it changed so far.
    bool _inJob = false;
    QStringList _changedForViews;
};

}  // namespace vellis
