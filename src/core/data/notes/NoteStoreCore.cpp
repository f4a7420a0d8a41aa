#include "core/data/notes/NoteStoreCore.h"
#include "core/data/model/AltGeneration.h"
#include "core/data/model/CaptureStats.h"
#include "core/data/model/NoteBlockType.h"
#include "core/data/model/NoteStyle.h"
#include "core/data/notes/NotePreview.h"
#include "core/data/notes/NoteRows.h"
#include "core/data/notes/TreeSqlArgs.h"

#include <algorithm>
#include <cmath>

namespace vellis {

namespace {

using noterows::kPositionStep;
using treesql::newId;
using treesql::textOrNull;

void insertBlock(CrdtExecutor& tx, const QString& noteId, double position, const NoteBlock& block) {
    tx.execute(QStringLiteral("INSERT INTO note_blocks (id, note_id, position, type, text, indent) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
               {newId(), noteId, position, noteBlockTypeName(block.type), block.text, qint64(block.indent)});
}

}  // namespace

NoteStoreCore::NoteStoreCore(VellisDatabase& database, const Clock& clock)
    : _database(database), _clock(clock) {}

std::optional<Note> NoteStoreCore::loadNote(const QString& id) {
    const auto rows = crdt().query(
        QStringLiteral("SELECT * FROM notes WHERE notes.id = ?1 AND ") + noterows::kLiveNotTrashed, {id});
    if (rows.empty()) return std::nullopt;
    return noterows::buildFullNote(rows.front(), loadBlocks(id), nowLocal());
}

QList<NoteBlock> NoteStoreCore::loadBlocks(const QString& noteId) {
    return noterows::blocksFromRows(
        crdt().query(QStringLiteral("SELECT id, type, text, indent FROM note_blocks "
                                    "WHERE note_id = ?1 AND is_deleted = 0 ORDER BY position"),
                     {noteId}));
}

QList<Note> NoteStoreCore::loadNoteList(const QString& where, const std::vector<SqlValue>& args,
                                        const QString& orderBy) {
    const auto rows = crdt().query(QStringLiteral("SELECT %1 FROM notes WHERE %2 ORDER BY %3")
                                       .arg(noterows::kListColumns, where, orderBy),
                                   args);
    return noterows::buildListNotes(rows, nowLocal());
}

double NoteStoreCore::loadNextPosition(const QString& table) {
    const auto rows = crdt().query(
        QStringLiteral("SELECT MAX(position) AS largest FROM %1 WHERE is_deleted = 0").arg(table));
    const SqlValue& largest = rows.front().value(QStringLiteral("largest"));
    double value = 0;
    if (const auto* real = std::get_if<double>(&largest)) {
        value = *real;
    } else if (const auto* integer = std::get_if<qint64>(&largest)) {
        value = double(*integer);
    } else {
        return kPositionStep;
    }
    return std::isfinite(value) ? value + kPositionStep : kPositionStep;
}

QString NoteStoreCore::insertNote(CrdtExecutor& tx, const QString& notebookId,
                                  const std::optional<QString>& folderId, const QString& title,
                                  NoteStyle style, const QList<NoteBlock>& blocks,
                                  const NewNoteOptions& options) {
    const QString id = newId();
    const qint64 now = nowMs();
    const double position = options.position ? *options.position : loadNextPosition(QStringLiteral("notes"));
    tx.execute(
        QStringLiteral("INSERT INTO notes (id, notebook_id, folder_id, title, preview, summary, style, "
                       "position, created_at, raw_transcript, capture_stats, updated_at, audio_path, "
                       "audio_duration_ms, pending) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, NULL, NULL, ?13)"),
        {id, notebookId, textOrNull(folderId), title, notePreview(blocks),
         noterows::joinSummary(options.summary), noteStyleName(style), position, now,
         textOrNull(options.rawTranscript),
         options.captureStats ? SqlValue(options.captureStats->encode()) : SqlValue(), now,
         qint64(options.pending ? 1 : 0)});
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        insertBlock(tx, id, kPositionStep * double(i + 1), blocks.at(i));
    }
    writeFtsRow(tx, id, title, blocks);
    return id;
}

void NoteStoreCore::applyUpdate(CrdtExecutor& tx, const QString& id, const NoteUpdate& update) {
    const std::optional<Note> current = loadNote(id);
    if (!current) return;
    const QString title = update.title.value_or(current->title);
    const QList<NoteBlock>& blocks = update.blocks ? *update.blocks : current->blocks;

    // Only the given fields are written: a stored value this build cannot read (an alternate
    // generation or statistics from a newer peer) survives an update that did not mention it.
    QStringList assignments{QStringLiteral("title"), QStringLiteral("preview"), QStringLiteral("updated_at")};
    std::vector<SqlValue> args{title, notePreview(blocks), nowMs()};
    const auto set = [&](const char* column, SqlValue value) {
        assignments << QLatin1String(column);
        args.push_back(std::move(value));
    };
    if (update.style) set("style", noteStyleName(*update.style));
    if (update.summary) set("summary", noterows::joinSummary(*update.summary));
    if (update.altGeneration) set("alt_generation", update.altGeneration->encode());
    if (update.rawTranscript) set("raw_transcript", *update.rawTranscript);
    if (update.captureStats) set("capture_stats", update.captureStats->encode());
    if (update.audioPath) set("audio_path", *update.audioPath);
    if (update.audioDurationMs) set("audio_duration_ms", *update.audioDurationMs);
    if (update.pending) set("pending", qint64(*update.pending ? 1 : 0));

    QStringList setList;
    for (qsizetype i = 0; i < assignments.size(); ++i) {
        setList << QStringLiteral("%1 = ?%2").arg(assignments.at(i)).arg(i + 1);
    }
    args.emplace_back(id);
    tx.execute(QStringLiteral("UPDATE notes SET %1 WHERE id = ?%2")
                   .arg(setList.join(QStringLiteral(", ")))
                   .arg(args.size()),
               args);
    if (update.blocks) diffBlocks(tx, id, *update.blocks);
    writeFtsRow(tx, id, title, blocks);
}

void NoteStoreCore::diffBlocks(CrdtExecutor& tx, const QString& noteId, const QList<NoteBlock>& blocks) {
    const auto existing =
        crdt().query(QStringLiteral("SELECT id, position, type, text, indent FROM note_blocks "
                                    "WHERE note_id = ?1 AND is_deleted = 0 ORDER BY position"),
                     {noteId});
    const qsizetype stored = qsizetype(existing.size());
    const qsizetype shared = std::min(stored, blocks.size());

    for (qsizetype i = 0; i < shared; ++i) {
        const SqlRow& row = existing[size_t(i)];
        const NoteBlock& block = blocks.at(i);
        const QString typeName = noteBlockTypeName(block.type);
        if (row.text(QStringLiteral("type")) == typeName && row.text(QStringLiteral("text")) == block.text &&
            row.integer(QStringLiteral("indent")) == block.indent) {
            continue;  // untouched rows keep their clocks, so sync sends only what changed
        }
        tx.execute(QStringLiteral("UPDATE note_blocks SET type = ?1, text = ?2, indent = ?3 "
                                  "WHERE id = ?4 AND note_id = ?5"),
                   {typeName, block.text, qint64(block.indent), row.text(QStringLiteral("id")), noteId});
    }

    const double lastPosition = existing.empty() ? 0.0 : existing.back().real(QStringLiteral("position"));
    for (qsizetype i = shared; i < blocks.size(); ++i) {
        insertBlock(tx, noteId, lastPosition + kPositionStep * double(i - shared + 1), blocks.at(i));
    }

    QStringList surplus;
    for (qsizetype i = shared; i < stored; ++i) surplus << existing[size_t(i)].text(QStringLiteral("id"));
    treesql::executeInRuns(tx, QStringLiteral("DELETE FROM note_blocks WHERE id IN (%1)"), surplus);
}

void NoteStoreCore::storeSnapshot(CrdtExecutor& tx, const QString& noteId) {
    const std::optional<Note> note = loadNote(noteId);
    if (!note || note->blocks.isEmpty()) return;

    const QString blocks = NoteVersion::encodeBlocks(note->blocks);
    const QString summary = noterows::joinSummary(note->summary);
    const QString style = noteStyleName(note->style);
    const SqlValue alternate = note->altGeneration ? SqlValue(note->altGeneration->encode()) : SqlValue();
    const SqlValue transcript = textOrNull(note->rawTranscript);

    const auto newest = crdt().query(
        QStringLiteral(
            "SELECT title, style, summary, blocks, alt_generation, raw_transcript FROM note_versions "
            "WHERE note_id = ?1 AND is_deleted = 0 ORDER BY created_at DESC LIMIT 1"),
        {noteId});
    if (!newest.empty()) {
        const SqlRow& last = newest.front();
        if (last.value(QStringLiteral("title")) == SqlValue(note->title) &&
            last.value(QStringLiteral("style")) == SqlValue(style) &&
            last.value(QStringLiteral("summary")) == SqlValue(summary) &&
            last.value(QStringLiteral("blocks")) == SqlValue(blocks) &&
            last.value(QStringLiteral("alt_generation")) == alternate &&
            last.value(QStringLiteral("raw_transcript")) == transcript) {
            return;
        }
    }
    tx.execute(QStringLiteral("INSERT INTO note_versions (id, note_id, created_at, title, style, summary, "
                              "blocks, alt_generation, raw_transcript) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
               {newId(), noteId, nowMs(), note->title, style, summary, blocks, alternate, transcript});
}

void NoteStoreCore::writeFtsRow(CrdtExecutor& tx, const QString& noteId, const QString& title,
                                const QList<NoteBlock>& blocks) {
    const auto rows =
        crdt().query(QStringLiteral("SELECT rowid AS row_number FROM notes WHERE id = ?1"), {noteId});
    if (rows.empty()) return;
    const qint64 rowid = rows.front().integer(QStringLiteral("row_number"));
    tx.executeRaw(QStringLiteral("DELETE FROM notes_fts WHERE rowid = ?1"), {rowid});
    tx.executeRaw(QStringLiteral("INSERT OR REPLACE INTO notes_fts (rowid, note_id, title, body) "
                                 "VALUES (?1, ?2, ?3, ?4)"),
                  {rowid, noteId, title, noterows::ftsBody(blocks)});
}

}  // namespace vellis
