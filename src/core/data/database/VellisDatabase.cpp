#include "core/data/database/VellisDatabase.h"

#include "base/framework/PrivateFiles.h"
#include "core/data/database/DatabaseErrors.h"
#include "core/data/database/NoteSchema.h"
#include "core/data/database/SqliteConnection.h"

#include <QFileInfo>
#include <QMetaObject>

namespace vellis {

namespace {

void createFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!makePrivateFolder(folder)) {
        throw DatabaseOpenError(QStringLiteral("Could not create the database folder %1.").arg(folder));
    }
}

}  // namespace

VellisDatabase::VellisDatabase(const Clock& wallClock) : _wallClock(wallClock) {}

VellisDatabase::~VellisDatabase() {
    closeNow();
}

void VellisDatabase::closeNow() {
    // Whether it is still open is asked on the database thread, where a queued close changes it.
    _worker.runBlocking([this] { closeOnWorker(); });
}

QCoro::Task<std::unique_ptr<VellisDatabase>> VellisDatabase::open(QString key, QString nodeId, QString path,
                                                                  const Clock& wallClock) {
    std::unique_ptr<VellisDatabase> database(new VellisDatabase(wallClock));
    VellisDatabase* opening = database.get();
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    auto opened =
        database->_worker.run([opening, key, nodeId, path] { opening->openOnWorker(key, nodeId, path); });
    co_await opened;
    co_return database;
}

void VellisDatabase::openOnWorker(const QString& key, const QString& nodeId, const QString& path) {
    createFolderOf(path);
    sqlite3* db = SqliteConnection::open(
        path, key, kSchemaVersion, {&NoteSchema::create, &NoteSchema::upgrade, &NoteSchema::checkNewer});
    auto crdt = std::make_unique<SqlCrdt>(db, _wallClock);
    try {
        crdt->init(nodeId);
    } catch (...) {
        crdt.reset();
        sqlite3_close_v2(db);
        throw;
    }
    _listenerId = crdt->addTablesChangedListener([this](const Hlc& hlc, const QStringList& tables) {
        // Runs on the database thread; the signal is emitted on the thread this object lives on.
        QMetaObject::invokeMethod(
            this, [this, tables, clock = hlc.toString()] { Q_EMIT tablesChanged(tables, clock); },
            Qt::QueuedConnection);
        addForViews(tables);
    });
    _db = db;
    _crdt = std::move(crdt);
}

void VellisDatabase::announceToViews(const QStringList& tables) {
    addForViews(tables);
}

void VellisDatabase::addForViews(const QStringList& tables) {
    for (const QString& table : tables)
        if (!_changedForViews.contains(table)) _changedForViews.append(table);
    // Outside a job (opening) there is no end of a job to wait for.
    if (!_inJob) ViewAnnouncement{*this};
}

VellisDatabase::ViewAnnouncement::ViewAnnouncement(VellisDatabase& database) : _database(database) {
    _database._inJob = true;
}

VellisDatabase::ViewAnnouncement::~ViewAnnouncement() {
    _database._inJob = false;
    if (_database._changedForViews.isEmpty()) return;
    QMetaObject::invokeMethod(
        &_database,
        [database = &_database, tables = std::exchange(_database._changedForViews, {})] {
            Q_EMIT database->tablesChangedForViews(tables);
        },
        Qt::QueuedConnection);
}

SqlCrdt& VellisDatabase::openCrdt() {
    if (!_crdt) throw DatabaseOpenError(QStringLiteral("The note database is closed."));
    return *_crdt;
}

QCoro::Task<> VellisDatabase::close() {
    if (!_db) co_return;
    auto closed = _worker.run([this] { closeOnWorker(); });
    co_await closed;
}

void VellisDatabase::closeOnWorker() {
    if (!_db) return;
    _crdt->removeTablesChangedListener(_listenerId);
    _crdt.reset();
    sqlite3_close_v2(std::exchange(_db, nullptr));
}

}  // namespace vellis
