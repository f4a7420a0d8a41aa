#include "features/notes/NoteScreens.h"
#include "features/notes/add/FolderImport.h"
#include "features/notes/providers/FolderImportProviders.h"

#include "AddSheetFixture.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace vellis {
namespace {

using testing::processEvents;
using testing::runTask;
using testing::writeFileBytes;

class FolderImportFlowTest : public testing::AddSheetFixture {
public:
    FolderImportFlowTest() {
        // Every state the banner is given, in order.
        QObject::connect(progress().get(), &StateNotifier::changed, [this] {
            const FolderImportState state = progress()->state();
            if (!state.phase) return;
            static const char* names[] = {"scanning", "importing", "done", "error"};
            states << QString("%1 %2/%3 %4")
                          .arg(names[int(*state.phase)])
                          .arg(state.done)
                          .arg(state.total)
                          .arg(state.message);
        });
    }
    std::shared_ptr<FolderImportController> progress() {
        return container.read(folderImportControllerProvider);
    }
    void write(const QString& root, const QString& relative, const QByteArray& bytes) {
        const QString path = root + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        writeFileBytes(path, bytes);
    }
    void import() {
        runTask(importDirectoryAsNotebook(&window, container));
        processEvents();
    }
    QList<Notebook> notebooks() { return runTask(notebookRepository().getNotebooks()); }

    QStringList states;
};

TEST_F(FolderImportFlowTest, AGeneratedTreeBecomesANotebookWithFoldersOnlyWhereFilesAre) {
    const QString root = store.folder.file("Recipes");
    write(root, "a.md", "# Apple pie\n\n- apples");
    write(root, "sub/b.txt", "bread");
    write(root, "sub/deeper/c.markdown", "cake");
    write(root, "groceries.md", "- eggs");
    write(root, "notes.TXT", "upper");
    write(root, "README", "no extension");
    write(root, "image.png", "png");
    QDir().mkpath(root + "/empty");
    QFile::link(root + "/sub", root + "/link-to-sub");
    QStringList chain;
    for (int level = 1; level <= 33; ++level) chain << QString("d%1").arg(level);
    write(root, chain.join('/') + "/too-deep.md", "never found");
    const int notebooksBefore = int(notebooks().size());
    const double firstPosition = runTask(repository().nextNotePosition());

    nextPick = root;
    choose("add-folder");

    const QList<Notebook> after = notebooks();
    ASSERT_EQ(after.size(), notebooksBefore + 1);
    const Notebook recipes = after.back();
    EXPECT_EQ(recipes.name, "Recipes");
    const QList<Folder> folders = runTask(notebookRepository().getFolders(recipes.id));
    QStringList folderShapes;
    for (const Folder& folder : folders) {
        QString parent = "top";
        for (const Folder& other : folders)
            if (folder.parentId == other.id) parent = other.name;
        folderShapes << folder.name + " in " + parent;
    }
    folderShapes.sort();
    EXPECT_EQ(folderShapes, (QStringList{"deeper in sub", "sub in top"}));

    QStringList titles;
    double lowest = 1e18;
    for (const Note& note : runTask(repository().getNotesInNotebook(recipes.id))) {
        titles << note.title;
        lowest = std::min(lowest, note.position);
    }
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Apple pie", "b", "c", "groceries", "notes"}));
    EXPECT_EQ(lowest, firstPosition);

    EXPECT_EQ(states.front(), "scanning 0/0 Scanning folder…");
    EXPECT_TRUE(states.contains("importing 0/5 "));
    EXPECT_TRUE(states.contains("importing 3/5 "));
    EXPECT_EQ(states.back(), "done 0/0 Imported 5 notes into “Recipes”.");
    ASSERT_TRUE(page().screen.is<NotebookScreenArgs>());
    EXPECT_EQ(page().screen.as<NotebookScreenArgs>()->notebookId, recipes.id);
    EXPECT_EQ(offered, QStringList{"folder"});
}

TEST_F(FolderImportFlowTest, OneFileIsOneNote) {
    const QString root = store.folder.file("Single");
    write(root, "only.md", "text");
    nextPick = root;
    import();
    EXPECT_EQ(states.back(), "done 0/0 Imported 1 note into “Single”.");
}

TEST_F(FolderImportFlowTest, FilesWhoseNamesCannotBeReadAreNamedInTheOutcome) {
    // Latin-1 names, which are not UTF-8: one beside an imported file, one alone in its folder.
    const auto writeRaw = [](const QString& folder, const QByteArray& name) {
        QDir().mkpath(folder);
        const QByteArray path = QFile::encodeName(folder) + '/' + name;
        FILE* file = std::fopen(path.constData(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("text", file);
        std::fclose(file);
    };
    const QString mixed = store.folder.file("Mixed");
    write(mixed, "kept.md", "kept");
    writeRaw(mixed, "caf\xE9.md");
    writeRaw(mixed, "r\xE9sum\xE9.txt");
    const QString onlyBad = store.folder.file("Only bad");
    writeRaw(onlyBad, "caf\xE9.md");
    struct Case {
        QString pick;
        QString outcome;
    };
    const Case cases[] = {
        {mixed, "done 0/0 Imported 1 note into “Mixed”. Skipped 2 files whose names could not be read."},
        {onlyBad,
         "error 0/0 No Markdown or text files found in that folder. Skipped 1 file whose name could not be "
         "read."},
    };
    for (const Case& c : cases) {
        states.clear();
        nextPick = c.pick;
        import();
        EXPECT_EQ(states.back(), c.outcome);
    }
}

TEST_F(FolderImportFlowTest, NothingToImportAPickerThatFailsAndACancelledPick) {
    const QString empty = store.folder.file("Nothing here");
    write(empty, "photo.jpg", "jpg");
    QDir().mkpath(empty + "/sub");
    const int notebooksBefore = int(notebooks().size());
    struct Case {
        const char* name;
        std::optional<QString> pick;
        bool fails;
        QStringList states;
    };
    const Case cases[] = {
        {"no importable file",
         empty,
         false,
         {"scanning 0/0 Scanning folder…", "error 0/0 No Markdown or text files found in that folder."}},
        {"the picker fails", std::nullopt, true, {"error 0/0 Could not open the folder picker."}},
        {"nothing chosen", std::nullopt, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        states.clear();
        nextPick = c.pick;
        pickerFails = c.fails;
        import();
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(notebooks().size(), notebooksBefore);
        EXPECT_TRUE(page().screen.is<LibraryScreenArgs>());
    }
}

TEST_F(FolderImportFlowTest, AFailingWriteStopsWithTheMessageAndKeepsWhatWasMade) {
    const QString root = store.folder.file("Half");
    for (const char* name : {"one.md", "two.md", "three.md"}) write(root, name, "text");
    nextPick = root;
    failNoteWrites("INSERT");
    import();
    EXPECT_EQ(states.back(), "error 0/0 Could not finish the import.");
    // The notebook made before the failure stays.
    EXPECT_EQ(notebooks().back().name, "Half");
    EXPECT_TRUE(page().screen.is<LibraryScreenArgs>());
}

TEST_F(FolderImportFlowTest, ALargeTreeKeepsTheEventLoopTurningWhileItIsWalked) {
    const QString root = store.folder.file("Large");
    // Many directories, each listed on its own, and files that are not imported: the walk takes a
    // while (the listing of a directory, more than its files), the import only reads the one
    // Markdown file.
    for (int d = 0; d < 600; ++d) {
        for (int f = 0; f < 10; ++f) write(root, QString("dir%1/file%2.dat").arg(d).arg(f), "x");
        for (int e = 0; e < 2; ++e) QDir(root).mkdir(QString("dir%1/empty%2").arg(d).arg(e));
    }
    write(root, "dir7/found.md", "# Found");
    int ticksWhileScanning = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (progress()->state().phase == FolderImportPhase::scanning) ++ticksWhileScanning;
    });
    timer.start(1);
    nextPick = root;
    import();
    timer.stop();
    // A walk on the event loop's own thread would leave the timer only the notebook's creation.
    EXPECT_GE(ticksWhileScanning, 5) << ticksWhileScanning;
    EXPECT_EQ(states.back(), "done 0/0 Imported 1 note into “Large”.");
}

}  // namespace
}  // namespace vellis
