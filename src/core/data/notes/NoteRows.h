#pragma once

#include "base/sqlite/SqlRow.h"
#include "core/data/model/Note.h"
#include "core/data/model/NoteBlock.h"
#include "core/data/model/NoteSort.h"
#include "core/data/model/NoteVersion.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// SQL pieces and row conversions shared by the note store's classes and their building blocks.
namespace vellis::noterows {

// The gap between neighbouring positions of notebooks, folders, notes and blocks.
inline constexpr double kPositionStep = 1000.0;

// A notebook row that is live and not in the trash (columns of "FROM notebooks", unqualified).
extern const QString kListedNotebooks;

// The columns of a note in list form, each named as its column, for "SELECT … FROM notes".
extern const QString kListColumns;

// A note row that is live and not in the trash itself (its notebook and folder are not tested).
extern const QString kLiveNotTrashed;
// kLiveNotTrashed, and its folder (when it has one) is not in the trash.
extern const QString kInLiveFolder;
// A visible note: kInLiveFolder, and its notebook is not in the trash.
extern const QString kVisible;

// The count of visible notes, as column "count". Read from the counts kept per notebook and
// folder, never from a note.
extern const QString kVisibleNoteCount;
// For "SELECT … FROM notebooks": the count of the notebook's notes in kInLiveFolder, as a scalar
// subquery. Read from the kept counts too.
extern const QString kNotebookNoteCount;

// The key expressions a list sorts by, one per sort.
struct SortKeys {
    QString dateCreated;
    QString dateModified;
    QString title;
    QString manual;
};
// "<key> ASC" or "<key> DESC" for the chosen sort.
QString orderByTerm(NoteSort sort, bool ascending, const SortKeys& keys);

// "pinned DESC, <key> ASC|DESC": pinned notes first in either direction.
QString noteOrderBy(NoteSort sort, bool ascending);
// "<key> ASC|DESC" alone.
QString noteSortTerm(NoteSort sort, bool ascending);

// Stored block rows (id, type, text, indent) in position order as blocks.
QList<NoteBlock> blocksFromRows(const std::vector<SqlRow>& rows);

// The stored form of the summary and its reading back: lines whose trimmed text is blank are dropped.
QString joinSummary(const QStringList& lines);
QStringList splitSummary(const QString& stored);

// Notes in list form (no blocks, no details), and the whole note with its details.
QList<Note> buildListNotes(const std::vector<SqlRow>& rows, const QDateTime& nowLocal);
Note buildFullNote(const SqlRow& row, QList<NoteBlock> blocks, const QDateTime& nowLocal);

NoteVersion buildVersion(const SqlRow& row);

// The full-text body of a note: block texts as stored, in order, one per line.
QString ftsBody(const QList<NoteBlock>& blocks);

}  // namespace vellis::noterows
