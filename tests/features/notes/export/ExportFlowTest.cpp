#include "features/notes/export/ExportActions.h"
#include "features/notes/export/ExportDialogView.h"
#include "features/notes/export/ExportSheets.h"
#include "features/notes/export/ExportTexts.h"

#include "../MenusFixture.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimer>

namespace vellis {
namespace {

using testing::runTask;

QStringList filesBelow(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

class ExportFlowTest : public testing::MenusFixture {
public:
    QList<Notebook> notebooks() { return runTask(notebookRepository().getNotebooks()); }
    QString read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("<missing>");
    }
};

TEST_F(ExportFlowTest, NotebooksAreWrittenAsFoldersOfMarkdownFiles) {
    const QString work = runTask(notebookRepository().createNotebook("Work"));
    const QString folder = runTask(notebookRepository().createFolder(work, "Q3 / review"));
    runTask(repository().createNote(work, folder, "Plan", NoteStyle::outline,
                                    {{"", NoteBlockType::paragraph, "a", 0}}));
    runTask(repository().createNote(work, folder, "Plan", NoteStyle::outline, {}));
    const QString trashed =
        runTask(repository().createNote(work, std::nullopt, "Gone", NoteStyle::outline, {}));
    runTask(trashRepository().trashNote(trashed));
    createNote(QString(300, 'x'));

    files.answers = {exportRoot.path()};
    runTask(exportNotebooksToDirectory(nullptr, container, notebooks()));
    const QString longName = QString(120, 'x');
    EXPECT_EQ(
        filesBelow(exportRoot.path()),
        (QStringList{"Notes/" + longName + ".md", "Work/Q3 review/Plan (2).md", "Work/Q3 review/Plan.md"}));
    const QString first = read(exportRoot.filePath("Work/Q3 review/Plan.md")) +
                          read(exportRoot.filePath("Work/Q3 review/Plan (2).md"));
    EXPECT_TRUE(first.contains("# Plan\n\na"));
    const QString name = QDir(exportRoot.path()).dirName();
    EXPECT_TRUE(toasted(QString::fromUtf8(exporttexts::exportedMany).arg(3).arg(name)));
}

TEST_F(ExportFlowTest, CancelledOrEmptyExportsWriteNothing) {
    runTask(exportNotebooksToDirectory(nullptr, container, notebooks()));
    EXPECT_EQ(files.folderRequests, 1);
    EXPECT_EQ(toast(), QString());
    runTask(exportNotebooksAsArchive(nullptr, container, notebooks()));
    EXPECT_TRUE(toasted(exporttexts::notebooksEmpty));
    EXPECT_TRUE(files.proposed.isEmpty());  // no save dialog without an entry

    createNote("One");
    ASSERT_TRUE(clearToast());
    runTask(exportNotebooksAsArchive(nullptr, container, notebooks()));
    EXPECT_EQ(files.proposed, QStringList{exporttexts::defaultArchiveName});
    EXPECT_TRUE(toasted(QString()));  // the progress toast is gone, nothing replaced it
    EXPECT_TRUE(filesBelow(exportRoot.path()).isEmpty());
}

TEST_F(ExportFlowTest, AnArchiveIsSavedUnderTheNameChosen) {
    createNote("One");
    const QString folderId = runTask(notebookRepository().createFolder(notebook(), "///"));
    runTask(repository().createNote(notebook(), folderId, "Inside", NoteStyle::outline, {}));
    const Folder folder = runTask(notebookRepository().getFolders(notebook())).front();
    const QString target = exportRoot.filePath("mine.zip");
    files.answers = {target};
    runTask(exportFolder(nullptr, container, folder, true));
    EXPECT_EQ(files.proposed, QStringList{"folder.zip"});
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(toasted(QString::fromUtf8(exporttexts::saved).arg("mine.zip")));
}

TEST_F(ExportFlowTest, AFolderThatCannotBeWrittenEndsInTheErrorToast) {
    createNote("Plan");
    // A file where the export's notebook folder has to go.
    QFile blocker(exportRoot.filePath("Notes"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    files.answers = {exportRoot.path()};
    runTask(exportNotebooksToDirectory(nullptr, container, notebooks()));
    EXPECT_TRUE(waitUntil([&] {
        clock.advance(20);
        return toast().startsWith(QString::fromUtf8(exporttexts::exportFailed));
    })) << toast().toStdString();
}

// An export over an earlier one, with the disk full once the destination is chosen: the toast
// says why it failed, never how many notes were exported, and the earlier files keep their bytes.
TEST_F(ExportFlowTest, AFullDiskEndsTheExportInTheErrorToastAndKeepsTheEarlierFiles) {
    const QString sub = runTask(notebookRepository().createFolder(notebook(), "Sub"));
    runTask(repository().createNote(notebook(), sub, "Inner", NoteStyle::outline,
                                    {{"", NoteBlockType::paragraph, "inside", 0}}));
    createNote("Top");
    const QString inner = exportRoot.filePath("Notes/Sub/Inner.md");
    const QString archive = exportRoot.filePath("notes.zip");
    struct Row {
        const char* name;
        std::function<QCoro::Task<>()> exportAgain;
        QString answer;
        QString done;
        const char* failed;
        QString kept;
    };
    const Row rows[] = {
        {"files", [&] { return exportNotebooksToDirectory(nullptr, container, notebooks()); },
         exportRoot.path(),
         QString::fromUtf8(exporttexts::exportedMany).arg(2).arg(QDir(exportRoot.path()).dirName()),
         exporttexts::exportFailed, inner},
        {"archive", [&] { return exportNotebooksAsArchive(nullptr, container, notebooks()); }, archive,
         QString::fromUtf8(exporttexts::saved).arg("notes.zip"), exporttexts::archiveFailed, archive},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(clearToast());
        files.beforeAnswer = nullptr;
        files.answers = {row.answer};
        runTask(row.exportAgain());
        ASSERT_TRUE(toasted(row.done));
        ASSERT_TRUE(clearToast());
        const QByteArray earlier = testing::readFileBytes(row.kept);
        ASSERT_FALSE(earlier.isEmpty());

        std::optional<testing::FileSizeLimit> fullDisk;
        files.beforeAnswer = [&fullDisk] { fullDisk.emplace(0); };
        files.answers = {row.answer};
        runTask(row.exportAgain());
        fullDisk.reset();
        EXPECT_TRUE(waitUntil([&] {
            clock.advance(20);
            return toast().startsWith(QString::fromUtf8(row.failed)) && toast().endsWith(": File too large");
        })) << toast().toStdString();
        EXPECT_EQ(testing::readFileBytes(row.kept), earlier);
    }
}

TEST_F(ExportFlowTest, ALargeNotebookExportsWhileTheEventLoopRuns) {
    for (int i = 0; i < 2000; ++i)
        runTask(repository().createNote(notebook(), std::nullopt, QString("Note %1").arg(i),
                                        NoteStyle::outline, {{"", NoteBlockType::paragraph, "text", 0}}));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    files.answers = {exportRoot.filePath("all.zip")};
    runTask(exportNotebooksAsArchive(nullptr, container, notebooks()));
    ticker.stop();
    EXPECT_TRUE(QFile::exists(exportRoot.filePath("all.zip")));
    EXPECT_GT(ticks, 5);
}

TEST_F(ExportFlowTest, TheNotebookDialogCountsTheTickedNotebooks) {
    runTask(notebookRepository().createNotebook("Work"));
    QWidget* view = new QWidget(&window);
    runDetached(showNotebookExportSheet(view, container, notebook()));
    ASSERT_TRUE(waitUntil([&] { return topOverlay() && topOverlay()->findChild<ExportDialogView*>(); }));
    auto* dialog = topOverlay()->findChild<ExportDialogView*>();
    EXPECT_EQ(dialog->buttonLabel(), "Export 1 notebook");
    EXPECT_EQ(dialog->description(), exporttexts::notebooksFilesDescription);
    dialog->toggle(notebook());
    EXPECT_EQ(dialog->buttonLabel(), "Export");
    EXPECT_FALSE(dialog->canExport());
    const QList<Notebook> all = notebooks();
    for (const Notebook& notebook : all) dialog->toggle(notebook.id);
    EXPECT_EQ(dialog->buttonLabel(), "Export 2 notebooks");
    dialog->setArchive(true);
    EXPECT_EQ(dialog->description(), exporttexts::notebooksArchiveDescription);
    dismissTop();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_TRUE(files.proposed.isEmpty());
    EXPECT_EQ(files.folderRequests, 0);
}

}  // namespace
}  // namespace vellis
