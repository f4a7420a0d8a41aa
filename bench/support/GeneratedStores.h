// Generated note stores for the benchmarks that measure the note store as a library grows. A store
// of n notes: ten notebooks of three folders each (one notebook and one folder in the trash); nine
// tenths of the notes written on this device in one transaction of bulk inserts through the
// replication layer (three blocks each, a version for one in ten, a third in folders, one in fifty in
// the trash, one in 97 pinned, one in 500 deleted again), the last tenth written on two other devices
// and merged in as their changesets; then the full-text table rebuilt as an upgrade does.
#pragma once

#include "base/framework/Clock.h"
#include "replication/SqlCrdt.h"
#include "support/NoteText.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace vellis::bench {

namespace generated {

constexpr int kNotebooks = 10;
constexpr int kFoldersPerNotebook = 3;
constexpr int kChunk = 5'000;
constexpr qint64 kFirstCreatedMs = 1'600'000'000'000;

inline const QString kKey =
    QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
inline const QString kLocalNode = QStringLiteral("4b0d6a8e-3f51-4c1e-9d2a-7e6f5a4b3c21");

// Ids shaped as the application's own (36-character UUIDs), so rows and indexes have their size.
inline QString uuid(char kind, int first, int second = 0) {
    return QStringLiteral("%1-%2-4000-%3000-000000000000")
        .arg(first, 8, 16, QLatin1Char('0'))
        .arg(second, 4, 16, QLatin1Char('0'))
        .arg(QLatin1Char(kind));
}

inline QString notebookId(int notebook) {
    return uuid('9', notebook);
}

inline QString folderId(int notebook, int folder) {
    return uuid('a', notebook, folder + 1);
}

inline QString noteId(int i) {
    return uuid('8', i);
}

inline QString notebookOf(int i) {
    return notebookId(i % kNotebooks);
}

// A third of the notes sit in folders; one notebook and one folder are in the trash.
inline nlohmann::json folderOf(int i) {
    if (i % 3 != 0) return nullptr;
    return folderId(i % kNotebooks, (i / kNotebooks) % kFoldersPerNotebook).toStdString();
}

inline std::string utf8(const QString& text) {
    return text.toStdString();
}

inline QString jsonText(const nlohmann::json& value) {
    return QString::fromStdString(value.dump());
}

struct GeneratedNote {
    QString id;
    QString title;
    QStringList blocks;
    qint64 createdMs;
    qint64 updatedMs;
};

inline GeneratedNote generateNote(TextGenerator& text, const QString& id, int i) {
    GeneratedNote note{id, text.sentence(2, 7), {}, kFirstCreatedMs + qint64(i) * 60'000, 0};
    for (int b = 0; b < 3; ++b) note.blocks << text.sentence(6, 30);
    note.updatedMs = note.createdMs + text.between(0, 90) * 86'400'000LL;
    return note;
}

inline void insertChunk(CrdtExecutor& tx, TextGenerator& text, int first, int last) {
    nlohmann::json notes = nlohmann::json::array(), blocks = nlohmann::json::array(),
                   versions = nlohmann::json::array();
    for (int i = first; i < last; ++i) {
        const GeneratedNote note = generateNote(text, noteId(i), i);
        const nlohmann::json trashedAt =
            i % 50 == 0 ? nlohmann::json(note.createdMs + 1) : nlohmann::json(nullptr);
        notes.push_back({utf8(note.id), utf8(notebookOf(i)), folderOf(i), utf8(note.title),
                         utf8(note.blocks.front().left(120)), 1000.0 * (i + 1), note.createdMs,
                         note.updatedMs, i % 97 == 0 ? 1 : 0, trashedAt});
        for (int b = 0; b < note.blocks.size(); ++b) {
            blocks.push_back(
                {utf8(uuid('b', i, b)), utf8(note.id), 1000.0 * (b + 1), utf8(note.blocks.at(b))});
        }
        if (i % 10 == 0) {
            versions.push_back({utf8(uuid('c', i)), utf8(note.id), note.createdMs, utf8(note.title),
                                utf8(note.blocks.join(QLatin1Char('\n')))});
        }
    }
    tx.execute(
        QStringLiteral(
            "INSERT INTO notes (id, notebook_id, folder_id, title, preview, summary, style, position, "
            "created_at, updated_at, pinned, deleted_at) "
            "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'), "
            "json_extract(value, '$[3]'), json_extract(value, '$[4]'), '', 'outline', "
            "json_extract(value, '$[5]'), json_extract(value, '$[6]'), json_extract(value, '$[7]'), "
            "json_extract(value, '$[8]'), json_extract(value, '$[9]') FROM json_each(?1)"),
        {jsonText(notes)});
    tx.execute(QStringLiteral("INSERT INTO note_blocks (id, note_id, position, type, text, indent) "
                              "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), "
                              "json_extract(value, '$[2]'), 'paragraph', json_extract(value, '$[3]'), 0 "
                              "FROM json_each(?1)"),
               {jsonText(blocks)});
    tx.execute(
        QStringLiteral("INSERT INTO note_versions (id, note_id, created_at, title, style, summary, blocks) "
                       "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), "
                       "json_extract(value, '$[2]'), json_extract(value, '$[3]'), 'outline', '', "
                       "json_extract(value, '$[4]') FROM json_each(?1)"),
        {jsonText(versions)});
}

// Notes written on another device, as a sync would bring them.
inline CrdtChangeset remoteNotes(TextGenerator& text, int device, const QString& node, int count,
                                 int offset) {
    const Hlc clock(SystemClock::instance().nowMs() * 1000, 0, node);
    CrdtTableRecords table{QStringLiteral("notes"), {}};
    for (int n = 0; n < count; ++n) {
        const int i = offset + n;
        const GeneratedNote note = generateNote(text, uuid('d', n, device), i);
        table.records.push_back(CrdtRecord{{QStringLiteral("id"), note.id},
                                           {QStringLiteral("notebook_id"), notebookOf(i)},
                                           {QStringLiteral("title"), note.title},
                                           {QStringLiteral("preview"), note.blocks.front().left(120)},
                                           {QStringLiteral("summary"), QString()},
                                           {QStringLiteral("style"), QStringLiteral("outline")},
                                           {QStringLiteral("position"), 1000.0 * (i + 1)},
                                           {QStringLiteral("created_at"), note.createdMs},
                                           {QStringLiteral("updated_at"), note.updatedMs},
                                           {QStringLiteral("pinned"), qint64(0)},
                                           {QStringLiteral("pending"), qint64(0)},
                                           {QStringLiteral("is_deleted"), qint64(0)},
                                           {QStringLiteral("hlc"), clock}});
    }
    return {std::move(table)};
}

inline void fillStore(SqlCrdt& crdt, int noteCount) {
    TextGenerator text;
    const int local = noteCount - noteCount / 10;
    crdt.transaction([&](CrdtExecutor& tx) {
        for (int nb = 0; nb < kNotebooks; ++nb) {
            tx.execute(
                QStringLiteral("INSERT INTO notebooks (id, name, position, created_at, deleted_at) "
                               "VALUES (?1, ?1, ?2, 0, ?3)"),
                {notebookId(nb), 1000.0 * (nb + 1), nb == kNotebooks - 1 ? SqlValue(qint64(1)) : SqlValue()});
            for (int f = 0; f < kFoldersPerNotebook; ++f) {
                tx.execute(QStringLiteral("INSERT INTO folders (id, notebook_id, name, position, deleted_at) "
                                          "VALUES (?1, ?2, ?1, ?3, ?4)"),
                           {folderId(nb, f), notebookId(nb), 1000.0 * (f + 1),
                            nb == 5 && f == 2 ? SqlValue(qint64(1)) : SqlValue()});
            }
        }
        for (int first = 0; first < local; first += kChunk) {
            insertChunk(tx, text, first, std::min(first + kChunk, local));
        }
        nlohmann::json gone = nlohmann::json::array();
        for (int i = 1; i < local; i += 500) gone.push_back(utf8(noteId(i)));
        tx.execute(QStringLiteral("DELETE FROM notes WHERE id IN (SELECT value FROM json_each(?1))"),
                   {jsonText(gone)});
    });
    for (int device = 0; device < 2; ++device) {
        CrdtChangeset changeset =
            remoteNotes(text, device, QStringLiteral("9c2e7f10-5a3b-4d6c-8e1f-0a2b3c4d5e6%1").arg(device),
                        (noteCount - local) / 2, local + device * (noteCount - local) / 2);
        crdt.merge(changeset);
    }
    crdt.transaction([](CrdtExecutor& tx) {
        tx.executeRaw(QStringLiteral("DELETE FROM notes_fts"));
        tx.executeRaw(QStringLiteral(
            "INSERT INTO notes_fts (rowid, note_id, title, body) "
            "SELECT n.rowid, n.id, n.title, "
            "COALESCE((SELECT group_concat(b.text, char(10) ORDER BY b.position) FROM note_blocks b "
            "WHERE b.note_id = n.id AND b.is_deleted = 0), '') FROM notes n WHERE n.is_deleted = 0"));
    });
}

}  // namespace generated

// The key and this device's node id the stores are written with.
using generated::kKey;
using generated::kLocalNode;

using generated::fillStore;
using generated::notebookId;
using generated::noteId;

}  // namespace vellis::bench
