#pragma once

#include "QtPrinting.h"
#include "TestSupport.h"
#include "core/data/database/TableChanges.h"
#include "core/data/database/VellisDatabase.h"
#include "features/notes/models/StoreListModel.h"
#include "features/notes/providers/OpenNoteStore.h"
#include "ui/widgets/ListRoles.h"

#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace vellis::testing {

inline const QString kModelTestKey =
    QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// A note store as start-up leaves it (database, its classes, table-change feed) over a real
// encrypted file; each store is a replica of its own.
inline std::shared_ptr<OpenNoteStore> openStore(const QString& path) {
    auto store = std::make_shared<OpenNoteStore>();
    store->db = runTask(
        VellisDatabase::open(kModelTestKey, QUuid::createUuid().toString(QUuid::WithoutBraces), path));
    store->repositories = NoteRepositories(*store->db);
    store->changes = std::make_unique<TableChanges>(*store->db);
    return store;
}

// Lets the announcements of finished writes arrive, then waits until the model has loaded
// whatever they started.
inline void waitForLoads(StoreListModel& model) {
    processEvents();
    QSignalSpy loaded(&model, &StoreListModel::loaded);
    while (model.isLoading()) ASSERT_TRUE(loaded.wait(10'000)) << "the list never finished loading";
}

// The model's rows as their primary texts, or as "primary|trailing".
inline QStringList rowTexts(const QAbstractItemModel& model, bool withTrailing = false) {
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        QString text = index.data(Qt::DisplayRole).toString();
        if (withTrailing) text += '|' + index.data(TrailingTextRole).toString();
        rows << text;
    }
    return rows;
}

// Writes `count` notes into the notebook in one transaction, newest last ("n0" is the oldest).
inline void addNotes(OpenNoteStore& store, const QString& notebookId, int count,
                     qint64 firstCreatedMs = 1'700'000'000'000) {
    store.db->runBlocking([&](SqlCrdt& crdt) {
        crdt.transaction([&](CrdtExecutor& tx) {
            for (int i = 0; i < count; ++i) {
                tx.execute(
                    QStringLiteral("INSERT INTO notes (id, notebook_id, title, preview, summary, style, "
                                   "position, created_at) VALUES (?1, ?2, ?1, '', '', 'outline', ?3, ?4)"),
                    {QStringLiteral("n%1").arg(i), notebookId, 1000.0 * (i + 1), firstCreatedMs + i * 1000});
            }
        });
    });
}

}  // namespace vellis::testing
