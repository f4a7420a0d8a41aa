/*
 * Checks the plain functions that turn a level, a list of notes and a folder tree into rows, note
 * order, titles and search hints. They work on values alone, so no database or window is needed. A
 * small tree and five notes are shared by the tests, and rows are compared by their keys, which
 * name the kind of row as well as its id.
 */
#include "features/notes/notebook/LevelRows.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

Note note(const QString& id, std::optional<QString> folder, double position = 0) {
    Note made;
    made.id = id;
    made.notebookId = "nb";
    made.folderId = std::move(folder);
    made.position = position;
    return made;
}

// The id doubles as the name, which is why a folder's expected title further down is simply its
// id.
Folder folder(const QString& id, std::optional<QString> parent) {
    return Folder{id, "nb", std::move(parent), id, std::nullopt};
}

QStringList keys(const QList<LevelRow>& rows) {
    QStringList out;
    for (const LevelRow& row : rows) out << row.key();
    return out;
}

// f1 holds f2, which holds f3; f4 stands beside f1 and stays empty. The positions of the notes
// differ from their list order, so the tests can tell the two orders apart.
const QList<Folder> tree = {folder("f1", std::nullopt), folder("f2", QString("f1")),
                            folder("f3", QString("f2")), folder("f4", std::nullopt)};
const QList<Note> notes = {note("n1", std::nullopt, 3000), note("n2", QString("f1"), 1000),
                           note("n3", QString("f3"), 2000), note("n4", std::nullopt, 1000),
                           note("n5", QString("f2"), 500)};

// f1 counts n2 of its own, n5 in f2 and n3 in f3, which makes 3.
TEST(LevelRowsTest, FolderCountsTakeTheWholeSubtreeAndEndOnCycles) {
    EXPECT_EQ(level::folderNoteCount("f1", notes, tree), 3);
    EXPECT_EQ(level::folderNoteCount("f2", notes, tree), 2);
    EXPECT_EQ(level::folderNoteCount("f4", notes, tree), 0);
    // Each folder is the other's parent. The walk must visit each once, giving x and y, instead of
    // going round forever.
    const QList<Folder> cycle = {folder("a", QString("b")), folder("b", QString("a"))};
    const QList<Note> inCycle = {note("x", QString("a")), note("y", QString("b"))};
    EXPECT_EQ(level::folderNoteCount("a", inCycle, cycle), 2);
}

struct RowsCase {
    NoteLevel level;
    QList<Note> notes;
    QStringList rows;
    QStringList order;
};

TEST(LevelRowsTest, EachLevelShowsItsFoldersThenItsOwnNotes) {
    // Notes keep the order they are passed in: n1 comes before n4 although its position is higher.
    // The hint stands in only when there is neither a folder nor a note, so the notebook without
    // notes still shows its two folders and no hint.
    const std::vector<RowsCase> cases = {
        {{"nb", std::nullopt}, notes, {"folder:f1", "folder:f4", "note:n1", "note:n4"}, {"n1", "n4"}},
        {{"nb", QString("f1")}, notes, {"folder:f2", "note:n2"}, {"n2"}},
        {{"nb", QString("f4")}, notes, {"hint"}, {}},
        {{"all", std::nullopt},
         notes,
         {"note:n1", "note:n2", "note:n3", "note:n4", "note:n5"},
         {"n1", "n2", "n3", "n4", "n5"}},
        {{"all", std::nullopt}, {}, {"hint"}, {}},
        {{"nb", std::nullopt}, {}, {"folder:f1", "folder:f4"}, {}},
    };
    for (const RowsCase& shown : cases) {
        const QList<LevelRow> rows = level::rows(shown.level, shown.notes, tree);
        EXPECT_EQ(keys(rows), shown.rows) << shown.level.key().toStdString();
        EXPECT_EQ(level::navigationOrder(shown.level, shown.notes), shown.order)
            << shown.level.key().toStdString();
    }
    EXPECT_EQ(level::rows({"nb", std::nullopt}, notes, tree)[0].count, 3);
}

// Here the position decides, so n4 at 1000 precedes n1 at 3000. For the rows, the given ids set
// the order instead, and an id without a note is dropped; if nothing remains, the hint appears.
TEST(LevelRowsTest, AReorderingStartsByPositionAndSkipsNotesThatLeft) {
    const NoteLevel top{"nb", std::nullopt};
    EXPECT_EQ(level::idsByPosition(top, notes), (QStringList{"n4", "n1"}));
    EXPECT_EQ(keys(level::manualRows(top, {"n1", "gone", "n4"}, notes, tree)),
              (QStringList{"folder:f1", "folder:f4", "note:n1", "note:n4"}));
    EXPECT_EQ(keys(level::manualRows({"nb", QString("f4")}, {"gone"}, notes, tree)), QStringList{"hint"});
}

// A missing name stands for a notebook whose name has not been read yet, and an empty folder list
// for folders not yet there.
struct TitleCase {
    NoteLevel level;
    std::optional<QString> name;
    QList<Folder> folders;
    QString title;
    QString hint;
};

// The title falls back by level: empty for an unnamed notebook, a fixed text for all notes, and
// "Folder" when the folder isn't in the list.
TEST(LevelRowsTest, TitlesAndSearchHintsPerLevelAndWhileLoading) {
    const std::vector<TitleCase> cases = {
        {{"nb", std::nullopt}, QString("Work"), {}, "Work", "Search in Work"},
        {{"nb", std::nullopt}, std::nullopt, {}, "", "Search in "},
        {{"all", std::nullopt}, std::nullopt, {}, "All Notes", "Search all notes"},
        {{"all", std::nullopt}, QString("All Notes"), {}, "All Notes", "Search all notes"},
        {{"nb", QString("f1")}, QString("Work"), tree, "f1", "Search in f1"},
        {{"nb", QString("f1")}, QString("Work"), {}, "Folder", "Search in Folder"},
    };
    for (const TitleCase& shown : cases) {
        const QString title = level::title(shown.level, shown.name, shown.folders);
        EXPECT_EQ(title, shown.title);
        EXPECT_EQ(level::searchHint(shown.level, title), shown.hint);
    }
    // The top level spells out its missing folder, so its key differs from that of each folder in
    // the notebook.
    EXPECT_EQ((NoteLevel{"nb", std::nullopt}).key(), "nb/null");
    EXPECT_EQ((NoteLevel{"nb", QString("f1")}).key(), "nb/f1");
}

}  // namespace
}  // namespace vellis
