// Windows of the note lists, and the counts beside them: what a page holds and what it reads.
#include "NoteStoreFixture.h"

#include "core/data/notes/NoteRows.h"

#include <gtest/gtest.h>

#include <random>

namespace vellis {
namespace {

using testing::runTask;

// Checks paged reads and note counts against plain SQL over the same rows. The setup fills the
// store with pseudo-random notes full of ties and hidden states, one query gives the full order,
// and the pages, put together or taken alone, have to reproduce it. The count test first inspects
// the query plans, then compares the numbers with the sizes of those full lists. No expected ids
// are written down, so the data can be changed as long as enough visible notes remain.
class NoteRepositoryPagesTest : public testing::NoteStoreFixture {
protected:
    // Notes in two notebooks, one of them with a trashed folder, and in a trashed notebook; trashed
    // notes and tombstones; equal sort keys in every order; pinned values this build writes and
    // ones only a faulty peer could have stored.
    void SetUp() override {
        addNotebook(QStringLiteral("nb-a"));
        addNotebook(QStringLiteral("nb-b"));
        addNotebook(QStringLiteral("binned"), /*trashed=*/true);
        addFolder(QStringLiteral("kept"), QStringLiteral("nb-a"));
        addFolder(QStringLiteral("thrown"), QStringLiteral("nb-a"), /*trashed=*/true);
        // The fixed seed repeats the same data on every run with one standard library. The
        // distribution may map the numbers differently in another library, so a test must not
        // count on a particular note.
        std::mt19937 random(11);
        // Both ends of the distribution are included, so pick(n) gives 0 to n - 1 and is a valid
        // index for a list of n entries.
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        // nb-a stands twice and so gets about half of the notes, enough to fill its folders and
        // its own pages.
        const QStringList notebooks = {"nb-a", "nb-a", "nb-b", "binned"};
        const QStringList titles = {"apple", "Apple", "banana", "cherry", "date"};
        for (int i = 0; i < 60; ++i) {
            const QString notebook = notebooks.at(pick(notebooks.size()));
            std::optional<QString> folder;
            // Only nb-a has folders. About a third of its notes go into one, split evenly between
            // the live and the trashed folder.
            if (notebook == QLatin1String("nb-a") && pick(3) == 0) {
                folder = pick(2) == 0 ? QStringLiteral("kept") : QStringLiteral("thrown");
            }
            NewNoteOptions options;
            // Six possible positions, 0 to 5000, for sixty notes, so the manual order is bound to
            // have ties.
            options.position = double(1000 * pick(6));
            const QString id = addNote(notebook, titles.at(pick(titles.size())), {}, folder, options);
            if (pick(4) == 0) clock.advance(1000);  // runs of notes created in the same millisecond
            const QList<SqlValue> pinned = {
                qint64(0), qint64(0), qint64(0), qint64(1), qint64(2), qint64(-1), QStringLiteral("yes")};
            // About a third of the notes lose their modified time and the rest get one of 0 to 4,
            // which makes ties in the modified order too. Direct SQL is used to store pinned
            // values of any kind.
            execute(
                QStringLiteral("UPDATE notes SET pinned = ?1, updated_at = ?2 WHERE id = ?3"),
                {pinned.at(pick(pinned.size())), pick(3) == 0 ? SqlValue() : SqlValue(qint64(pick(5))), id});
            if (pick(10) == 0) trashNote(id);
            if (pick(15) == 0) tombstoneNote(id);
        }
    }

    // The ids of the whole list in one statement: the order every page must follow.
    QStringList wholeOrder(const QString& where, const std::vector<SqlValue>& args, NoteSort sort,
                           bool ascending) {
        QStringList ids;
        // The rowid comes last and turns with the direction, which settles the order of notes with
        // equal sort keys. Without it SQL may return ties in any order, and the list could not be
        // compared with pages read by separate statements.
        for (const SqlRow& row :
             rows(QStringLiteral("SELECT id FROM notes WHERE %1 ORDER BY %2, notes.rowid %3")
                      .arg(where, noterows::noteOrderBy(sort, ascending),
                           ascending ? QStringLiteral("ASC") : QStringLiteral("DESC")),
                  args)) {
            ids << row.text(QStringLiteral("id"));
        }
        return ids;
    }

    static QStringList idsOf(const QList<Note>& notes) {
        QStringList ids;
        for (const Note& note : notes) ids << note.id;
        return ids;
    }
};

TEST_F(NoteRepositoryPagesTest, PagesFollowTheWholeListInEveryOrder) {
    // The notebook id stays a bound parameter, ?1, which wholeOrder gets in its argument list.
    const QString inNotebook = QStringLiteral("notes.notebook_id = ?1 AND ") + noterows::kInLiveFolder;
    for (const NoteSort sort :
         {NoteSort::dateCreated, NoteSort::dateModified, NoteSort::title, NoteSort::manual}) {
        for (const bool ascending : {true, false}) {
            const QStringList all = wholeOrder(noterows::kVisible, {}, sort, ascending);
            const QStringList notebook = wholeOrder(inNotebook, {QStringLiteral("nb-a")}, sort, ascending);
            // Makes sure that the small page sizes really split the list; a nearly empty store
            // would let the loops below pass without proving much.
            ASSERT_GT(all.size(), 20);
            // Single rows, two sizes that cut through runs of ties, and one larger than the whole
            // store of sixty notes.
            for (const int size : {1, 4, 7, 1000}) {
                SCOPED_TRACE(noteSortName(sort).toStdString() + (ascending ? " asc, " : " desc, ") +
                             std::to_string(size) + " a page");
                QStringList allPaged, notebookPaged;
                // Runs one page size beyond the end, so at least one page starting at or after the
                // last note is requested and must add nothing. With 45 notes and pages of 7, the
                // offsets go up to 49. The notebook list is no longer than the full one, so it is
                // covered by the same range.
                for (int offset = 0; offset < all.size() + size; offset += size) {
                    allPaged << idsOf(runTask(repository.getAllNotesPage(ascending, sort, offset, size)));
                    notebookPaged << idsOf(runTask(repository.getNotesInNotebookPage(
                        QStringLiteral("nb-a"), ascending, sort, offset, size)));
                }
                EXPECT_EQ(allPaged, all);
                EXPECT_EQ(notebookPaged, notebook);
            }
        }
    }
}

TEST_F(NoteRepositoryPagesTest, AWindowAnywhereMatchesTheWholeList) {
    const QStringList all = wholeOrder(noterows::kVisible, {}, NoteSort::title, true);
    const QList<Note> whole = runTask(repository.getAllNotes(true, NoteSort::title));
    ASSERT_EQ(whole.size(), all.size());
    struct Window {
        int offset, limit;
    };
    // In order: an empty window, one in the middle, one running over the end, one starting exactly
    // at the end, one starting past it, and a negative offset.
    for (const Window w : {Window{0, 0}, Window{3, 5}, Window{int(all.size()) - 2, 10},
                           Window{int(all.size()), 3}, Window{int(all.size()) + 5, 3}, Window{-4, 2}}) {
        SCOPED_TRACE(std::to_string(w.offset) + "+" + std::to_string(w.limit));
        // A negative offset counts as 0, so {-4, 2} expects the first two notes. A window of 10
        // that starts two before the end is cut to those two.
        const int from = std::clamp(w.offset, 0, int(all.size()));
        const int to = std::clamp(from + w.limit, 0, int(all.size()));
        const QList<Note> page =
            runTask(repository.getAllNotesPage(true, NoteSort::title, w.offset, w.limit));
        EXPECT_EQ(idsOf(page), all.mid(from, to - from));
        // Rows of a page are the same list form the whole list gives.
        for (const Note& note : page) {
            const auto same =
                std::find_if(whole.begin(), whole.end(), [&](const Note& n) { return n.id == note.id; });
            // Has to stop the test here, because the next line dereferences the iterator.
            ASSERT_NE(same, whole.end());
            EXPECT_EQ(note, *same);
        }
    }
}

// The counts beside the lists never read a note, so they cost what the number of notebooks and
// folders costs, and they agree with the lists.
TEST_F(NoteRepositoryPagesTest, CountsReadTheKeptCountsAndMatchTheLists) {
    for (const QString& count :
         {noterows::kVisibleNoteCount,
          QStringLiteral("SELECT id, %1 AS n FROM notebooks").arg(noterows::kNotebookNoteCount)}) {
        SCOPED_TRACE(count.toStdString());
        bool readsCounts = false;
        // EXPLAIN QUERY PLAN returns the steps SQLite would take without running the count. The
        // spaces around the name keep tables whose names merely contain it from matching.
        for (const SqlRow& step : rows(QStringLiteral("EXPLAIN QUERY PLAN ") + count)) {
            const QString detail = step.text(QStringLiteral("detail"));
            EXPECT_FALSE(detail.contains(QStringLiteral(" notes "))) << detail.toStdString();
            // One step reading under the name "listed" is enough; the flag collects over all steps
            // of the plan.
            readsCounts = readsCounts || detail.contains(QStringLiteral(" listed"));
        }
        EXPECT_TRUE(readsCounts);
    }
    // The sort passed here has no influence, as only the size of the list is used.
    EXPECT_EQ(runTask(repository.getAllNotesCount()),
              int(wholeOrder(noterows::kVisible, {}, NoteSort::title, true).size()));
    // Goes over all notebooks, the trashed one included: a notebook's own count depends on the
    // state of its notes and folders, not on whether the notebook itself is in the trash.
    for (const SqlRow& row :
         rows(QStringLiteral("SELECT id, %1 AS n FROM notebooks").arg(noterows::kNotebookNoteCount))) {
        const QString notebook = row.text(QStringLiteral("id"));
        SCOPED_TRACE(notebook.toStdString());
        EXPECT_EQ(row.integer(QStringLiteral("n")),
                  qint64(wholeOrder(noterows::kInLiveFolder + QStringLiteral(" AND notes.notebook_id = ?1"),
                                    {notebook}, NoteSort::title, true)
                             .size()));
    }
}

}  // namespace
}  // namespace vellis
