#include "core/data/notes/NoteRows.h"

#include "core/data/model/AltGeneration.h"
#include "core/data/model/CaptureStats.h"
#include "core/data/model/NoteBlockType.h"
#include "core/data/model/NoteStyle.h"
#include "core/data/notes/DisplayZone.h"
#include "core/data/notes/NoteDisplayTime.h"
#include "core/data/notes/TreeSqlArgs.h"

#include <optional>

namespace vellis::noterows {

namespace {

const QString kId = QStringLiteral("id");

using treesql::optionalText;

// Where each column of a note row sits in a result; looked up once for all rows of the result.
struct NoteColumns {
    explicit NoteColumns(const SqlRow& row)
        : id(row.indexOf(kId)),
          notebookId(row.indexOf(QStringLiteral("notebook_id"))),
          folderId(row.indexOf(QStringLiteral("folder_id"))),
          title(row.indexOf(QStringLiteral("title"))),
          preview(row.indexOf(QStringLiteral("preview"))),
          style(row.indexOf(QStringLiteral("style"))),
          audioPath(row.indexOf(QStringLiteral("audio_path"))),
          audioBackupId(row.indexOf(QStringLiteral("audio_backup_id"))),
          audioDurationMs(row.indexOf(QStringLiteral("audio_duration_ms"))),
          audioBackupBytes(row.indexOf(QStringLiteral("audio_backup_bytes"))),
          pending(row.indexOf(QStringLiteral("pending"))),
          pinned(row.indexOf(QStringLiteral("pinned"))),
          position(row.indexOf(QStringLiteral("position"))),
          deletedAt(row.indexOf(QStringLiteral("deleted_at"))),
          createdAt(row.indexOf(QStringLiteral("created_at"))) {}

    int id, notebookId, folderId, title, preview, style, audioPath, audioBackupId, audioDurationMs,
        audioBackupBytes, pending, pinned, position, deletedAt, createdAt;
};

std::optional<QString> optionalText(const SqlRow& row, int column) {
    if (row.isNull(column)) return std::nullopt;
    return row.text(column);
}

std::optional<qint64> optionalInteger(const SqlRow& row, int column) {
    if (row.isNull(column)) return std::nullopt;
    return row.integer(column);
}

// The list times of a whole result: the zone is read once and `now` converted once.
class ListTimes {
public:
    explicit ListTimes(const QDateTime& nowLocal)
        : _zone(DisplayZone::of(nowLocal)), _now(_zone.local(nowLocal.toMSecsSinceEpoch())) {}

    void fill(Note& note, qint64 createdMs) {
        const QDateTime created = _zone.local(createdMs);
        note.dateLabel = noteDateLabel(created);
        note.listTime = noteListTime(created, _now);
    }

private:
    DisplayZone _zone;
    QDateTime _now;
};

Note buildNote(const SqlRow& row, const NoteColumns& columns, ListTimes& times) {
    Note note;
    note.id = row.text(columns.id);
    note.notebookId = row.text(columns.notebookId);
    note.folderId = optionalText(row, columns.folderId);
    note.title = row.text(columns.title);
    note.preview = row.text(columns.preview);
    note.style = noteStyleFromName(row.text(columns.style));
    note.audioPath = optionalText(row, columns.audioPath);
    note.audioBackupId = optionalText(row, columns.audioBackupId);
    note.audioDurationMs = optionalInteger(row, columns.audioDurationMs);
    note.audioBackupBytes = optionalInteger(row, columns.audioBackupBytes);
    note.pending = row.integer(columns.pending) != 0;
    note.pinned = row.integer(columns.pinned) != 0;
    note.position = row.real(columns.position);
    note.deletedAt = optionalInteger(row, columns.deletedAt);
    times.fill(note, row.integer(columns.createdAt));
    return note;
}

}  // namespace

const QString kListedNotebooks = QStringLiteral("is_deleted = 0 AND deleted_at IS NULL");

const QString kListColumns = QStringLiteral(
    "notes.id AS id, notes.notebook_id AS notebook_id, notes.folder_id AS folder_id, notes.title AS title, "
    "notes.preview AS preview, notes.summary AS summary, notes.style AS style, notes.position AS position, "
    "notes.created_at AS created_at, notes.deleted_at AS deleted_at, notes.audio_path AS audio_path, "
    "notes.audio_duration_ms AS audio_duration_ms, notes.audio_backup_id AS audio_backup_id, "
    "notes.audio_backup_bytes AS audio_backup_bytes, notes.pending AS pending, notes.pinned AS pinned");

const QString kLiveNotTrashed = QStringLiteral("notes.is_deleted = 0 AND notes.deleted_at IS NULL");

namespace {

// The parts of visibility that depend on a note's notebook and folder alone, over any row with
// notebook_id and folder_id columns.
QString inLiveFolderOf(const QString& row) {
    return QStringLiteral(
               "(%1.folder_id IS NULL OR %1.folder_id NOT IN "
               "(SELECT folders.id FROM folders WHERE folders.deleted_at IS NOT NULL))")
        .arg(row);
}

QString inListedNotebookOf(const QString& row) {
    return QStringLiteral(
               "%1.notebook_id NOT IN (SELECT notebooks.id FROM notebooks WHERE notebooks.deleted_at IS NOT "
               "NULL)")
        .arg(row);
}

// The counts of listed notes kept per notebook and folder as notes change (folder '' for none),
// so visibility is decided once per group and a count never reads a note.
const QString kListedGroups = QStringLiteral("note_group_counts AS listed");

}  // namespace

const QString kInLiveFolder =
    kLiveNotTrashed + QStringLiteral(" AND ") + inLiveFolderOf(QStringLiteral("notes"));

const QString kVisible =
    kInLiveFolder + QStringLiteral(" AND ") + inListedNotebookOf(QStringLiteral("notes"));

const QString kVisibleNoteCount = QStringLiteral("SELECT COALESCE(SUM(listed.notes), 0) AS count FROM ") +
                                  kListedGroups + QStringLiteral(" WHERE ") +
                                  inLiveFolderOf(QStringLiteral("listed")) + QStringLiteral(" AND ") +
                                  inListedNotebookOf(QStringLiteral("listed"));

const QString kNotebookNoteCount = QStringLiteral("(SELECT COALESCE(SUM(listed.notes), 0) FROM ") +
                                   kListedGroups +
                                   QStringLiteral(" WHERE listed.notebook_id = notebooks.id AND ") +
                                   inLiveFolderOf(QStringLiteral("listed")) + QLatin1Char(')');

QString orderByTerm(NoteSort sort, bool ascending, const SortKeys& keys) {
    QString key;
    switch (sort) {
        case NoteSort::dateCreated:
            key = keys.dateCreated;
            break;
        case NoteSort::dateModified:
            key = keys.dateModified;
            break;
        case NoteSort::title:
            key = keys.title;
            break;
        case NoteSort::manual:
            key = keys.manual;
            break;
    }
    return key + (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
}

namespace {

// Spelled as the list indexes spell them, so that a page is read from its index.
const SortKeys kNoteSortKeys{QStringLiteral("created_at"), QStringLiteral("COALESCE(updated_at, created_at)"),
                             QStringLiteral("title COLLATE NOCASE"), QStringLiteral("position")};

}  // namespace

QString noteOrderBy(NoteSort sort, bool ascending) {
    return QStringLiteral("pinned DESC, ") + orderByTerm(sort, ascending, kNoteSortKeys);
}

QString noteSortTerm(NoteSort sort, bool ascending) {
    return orderByTerm(sort, ascending, kNoteSortKeys);
}

QList<NoteBlock> blocksFromRows(const std::vector<SqlRow>& rows) {
    QList<NoteBlock> blocks;
    blocks.reserve(qsizetype(rows.size()));
    for (const SqlRow& row : rows) {
        blocks.append(NoteBlock{row.text(kId), noteBlockTypeFromName(row.text(QStringLiteral("type"))),
                                row.text(QStringLiteral("text")),
                                int(row.integer(QStringLiteral("indent")))});
    }
    return blocks;
}

QString joinSummary(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

QStringList splitSummary(const QString& stored) {
    QStringList lines;
    for (const QString& line : stored.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) lines << line;
    }
    return lines;
}

QList<Note> buildListNotes(const std::vector<SqlRow>& rows, const QDateTime& nowLocal) {
    QList<Note> notes;
    if (rows.empty()) return notes;
    notes.reserve(qsizetype(rows.size()));
    const NoteColumns columns(rows.front());
    ListTimes times(nowLocal);
    for (const SqlRow& row : rows) notes.append(buildNote(row, columns, times));
    return notes;
}

Note buildFullNote(const SqlRow& row, QList<NoteBlock> blocks, const QDateTime& nowLocal) {
    ListTimes times(nowLocal);
    Note note = buildNote(row, NoteColumns(row), times);
    note.blocks = std::move(blocks);
    note.summary = splitSummary(row.text(QStringLiteral("summary")));
    note.rawTranscript = optionalText(row, QStringLiteral("raw_transcript"));
    if (const auto stats = optionalText(row, QStringLiteral("capture_stats"))) {
        note.captureStats = CaptureStats::decode(*stats);
    }
    if (const auto alternate = optionalText(row, QStringLiteral("alt_generation"))) {
        note.altGeneration = AltGeneration::decode(*alternate);
    }
    return note;
}

NoteVersion buildVersion(const SqlRow& row) {
    NoteVersion version;
    version.id = row.text(kId);
    version.createdAt = row.integer(QStringLiteral("created_at"));
    version.title = row.text(QStringLiteral("title"));
    version.style = noteStyleFromName(row.text(QStringLiteral("style")));
    version.summary = splitSummary(row.text(QStringLiteral("summary")));
    version.blocks = NoteVersion::decodeBlocks(row.text(QStringLiteral("blocks")));
    if (const auto alternate = optionalText(row, QStringLiteral("alt_generation"))) {
        version.altGeneration = AltGeneration::decode(*alternate);
    }
    version.rawTranscript = optionalText(row, QStringLiteral("raw_transcript"));
    return version;
}

QString ftsBody(const QList<NoteBlock>& blocks) {
    QStringList texts;
    texts.reserve(blocks.size());
    for (const NoteBlock& block : blocks) texts << block.text;
    return texts.join(QLatin1Char('\n'));
}

}  // namespace vellis::noterows
