#include "features/notes/providers/NotebookOperationsStandIn.h"

#include "core/data/crdt/VellisDatabase.h"

#include <QDateTime>
#include <QUuid>

#include <cmath>

namespace vellis {
namespace {

constexpr double positionStep = 1000;

QString orderBy(bool ascending, NoteSort sort) {
    const QString direction = ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    switch (sort) {
        case NoteSort::title:
            return QStringLiteral("n.name COLLATE NOCASE ") + direction;
        case NoteSort::dateCreated:
        case NoteSort::dateModified:
            return QStringLiteral("n.created_at ") + direction;
        case NoteSort::manual:
            break;
    }
    return QStringLiteral("n.position ") + direction;
}

}  // namespace

QCoro::Task<QList<Notebook>> NotebookOperationsStandIn::getNotebooks(bool ascending, NoteSort sort) {
    const QString sql = QStringLiteral(
                            "SELECT n.id AS id, n.name AS name, n.position AS position, "
                            "(SELECT COUNT(*) FROM notes m WHERE m.notebook_id = n.id AND m.is_deleted = 0 "
                            "AND m.deleted_at IS NULL) AS note_count "
                            "FROM notebooks n WHERE n.is_deleted = 0 AND n.deleted_at IS NULL ORDER BY ") +
                        orderBy(ascending, sort);
    // Returned, not awaited here: g++ 12 destroys a lambda temporary inside a co_await expression
    // twice.
    return _db.run([sql](SqlCrdt& crdt) {
        QList<Notebook> notebooks;
        for (const SqlRow& row : crdt.query(sql)) {
            notebooks.append({row.text(QStringLiteral("id")), row.text(QStringLiteral("name")),
                              int(row.integer(QStringLiteral("note_count"))),
                              row.real(QStringLiteral("position"))});
        }
        return notebooks;
    });
}

QCoro::Task<std::optional<QString>> NotebookOperationsStandIn::getNotebookName(QString id) {
    return _db.run([id](SqlCrdt& crdt) -> std::optional<QString> {
        const auto rows =
            crdt.query(QStringLiteral("SELECT name FROM notebooks WHERE id = ?1 AND is_deleted = 0"), {id});
        if (rows.empty()) return std::nullopt;
        return rows.front().text(QStringLiteral("name"));
    });
}

QCoro::Task<> NotebookOperationsStandIn::ensureSeeded() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    return _db.run([now](SqlCrdt& crdt) {
        const auto live = crdt.query(QStringLiteral(
            "SELECT COUNT(*) AS live FROM notebooks WHERE is_deleted = 0 AND deleted_at IS NULL"));
        if (live.front().integer(QStringLiteral("live")) >= 1) return;
        const auto largest =
            crdt.query(QStringLiteral("SELECT MAX(position) AS largest FROM notebooks WHERE is_deleted = 0"));
        const double top = largest.front().real(QStringLiteral("largest"));
        const double position = std::isfinite(top) && top > 0 ? top + positionStep : positionStep;
        crdt.execute(
            QStringLiteral("INSERT INTO notebooks (id, name, position, created_at) VALUES (?1, ?2, ?3, ?4)"),
            {QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("Notes"), position, now});
    });
}

}  // namespace vellis
