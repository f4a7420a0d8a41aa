// Moving folders (and refusing moves that would make a cycle), turning a folder into a notebook.
#include "NoteTreeFixture.h"
#include "core/data/notes/NoteTreeErrors.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::runTask;

class NotebookRepositoryFoldersTest : public testing::NoteTreeFixture {
protected:
    // nb: A > B > C, with a note in each, one of them in the trash, and a sibling folder S.
    NotebookRepositoryFoldersTest() {
        nb = newNotebook(QStringLiteral("nb"));
        a = newFolder(nb, QStringLiteral("A"));
        b = newFolder(nb, QStringLiteral("B"), a);
        c = newFolder(nb, QStringLiteral("C"), b);
        s = newFolder(nb, QStringLiteral("S"));
        newNote(nb, QStringLiteral("in A"), a);
        newNote(nb, QStringLiteral("in B"), b);
        trashedInC = newNote(nb, QStringLiteral("trashed in C"), c);
        runTask(trashRepository.trashNote(trashedInC));
    }
    QString nb, a, b, c, s, trashedInC;
};

TEST_F(NotebookRepositoryFoldersTest, MovingAFolderTakesItsSubtreeAndNotesToTheTargetNotebook) {
    const QString target = newNotebook(QStringLiteral("target"));
    const QString there = newFolder(target, QStringLiteral("there"));

    runTask(notebookRepository.moveFolder(b, target, there));

    EXPECT_EQ(folderPaths(nb), (QStringList{"A", "S"}));
    EXPECT_EQ(folderPaths(target), (QStringList{"there/B", "B/C", "there"}));
    EXPECT_EQ(titles(runTask(repository.getNotesInNotebook(nb))), QStringList{"in A"});
    EXPECT_EQ(titles(runTask(repository.getNotesInNotebook(target))), QStringList{"in B"});
    EXPECT_EQ(text("notes", trashedInC, "notebook_id"), target);  // trashed notes move too

    // Within one notebook, to the top level.
    runTask(notebookRepository.moveFolder(b, target, std::nullopt));
    EXPECT_EQ(folderPaths(target), (QStringList{"B", "B/C", "there"}));
    // A folder that is gone is left alone.
    EXPECT_NO_THROW(runTask(notebookRepository.moveFolder(QStringLiteral("gone"), target, std::nullopt)));
}

TEST_F(NotebookRepositoryFoldersTest, AMoveIntoTheFolderItselfOrBelowItIsRefusedAndChangesNothing) {
    runTask(trashRepository.trashFolder(c));  // a trashed descendant still belongs to the subtree
    const QStringList before = snapshot();
    for (const QString& parent : {a, b, c}) {
        SCOPED_TRACE(text("folders", parent, "name").toStdString());
        try {
            runTask(notebookRepository.moveFolder(a, nb, parent));
            ADD_FAILURE() << "the move was not refused";
        } catch (const FolderMoveError& error) {
            EXPECT_EQ(
                error.message(),
                QStringLiteral("A folder can't be moved into itself or into one of its own sub-folders."));
        }
        EXPECT_EQ(snapshot(), before);
    }
    // Into a sibling is fine.
    runTask(notebookRepository.moveFolder(a, nb, s));
    EXPECT_EQ(text("folders", a, "parent_id"), s);
}

TEST_F(NotebookRepositoryFoldersTest, ANotebookCannotBeMovedIntoItself) {
    const QStringList before = snapshot();
    EXPECT_THROW(runTask(notebookRepository.moveNotebookIntoFolder(nb, nb, std::nullopt)), FolderMoveError);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(NotebookRepositoryFoldersTest, ConvertingAFolderMakesItsChildrenTopLevelFoldersOfANewNotebook) {
    // A has children B and D; B has the grandchild C.
    const QString d = newFolder(nb, QStringLiteral("D"), a);
    newNote(nb, QStringLiteral("in D"), d);

    const QString converted = runTask(notebookRepository.convertFolderToNotebook(a));

    EXPECT_EQ(runTask(notebookRepository.getNotebookName(converted)), QStringLiteral("A"));
    EXPECT_EQ(folderPaths(converted), (QStringList{"B", "B/C", "D"}));
    EXPECT_EQ(folderPaths(nb), QStringList{"S"});
    EXPECT_EQ(state("folders", a), "tombstone");
    const QList<Note> notes = runTask(repository.getNotesInNotebook(converted, true, NoteSort::title));
    ASSERT_EQ(titles(notes), (QStringList{"in A", "in B", "in D"}));
    EXPECT_EQ(notes[0].folderId, std::nullopt);  // the folder's own notes are at the top level
    EXPECT_EQ(notes[1].folderId, b);
    EXPECT_EQ(text("notes", trashedInC, "notebook_id"), converted);
    EXPECT_EQ(orphans(), 0);

    EXPECT_EQ(runTask(notebookRepository.convertFolderToNotebook(QStringLiteral("gone"))), QString());
}

}  // namespace
}  // namespace vellis
