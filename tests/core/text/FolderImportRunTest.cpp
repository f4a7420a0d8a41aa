#include "TestSupport.h"
#include "core/text/FolderImportRun.h"
#include "core/text/FolderWalk.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <cstdio>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vellis;
using vellis::testing::runTask;
using vellis::testing::suspendFor;
using vellis::testing::TempFolder;
using vellis::testing::writeFileBytes;

namespace {

// The tree every walk test reads: nested folders, an empty folder, an image, a link to a folder,
// an upper-case extension, a name without one, and files 32 and 33 folders down.
class GeneratedTree {
public:
    GeneratedTree() {
        root = folder.file("Recipes");
        write("a.md", "# Apple pie");
        write("sub/b.txt", "bread");
        write("sub/deeper/c.markdown", "cake");
        QDir().mkpath(root + "/empty");
        write("image.png", "png");
        write("notes.TXT", "upper case");
        write("README", "no extension");
        write(".hidden/d.mdown", "hidden folders count");
        QStringList chain;
        for (int level = 1; level <= 33; ++level) chain << QString("d%1").arg(level);
        write(chain.mid(0, 32).join('/') + "/at32.md", "found");
        write(chain.join('/') + "/at33.md", "too deep");
        // A link to a folder inside the tree, and one to a file: neither is followed.
        QFile::link(root + "/sub", root + "/link-to-sub");
        QFile::link(root + "/a.md", root + "/link-to-a.md");
    }
    void write(const QString& relative, const QByteArray& bytes) {
        const QString path = root + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        writeFileBytes(path, bytes);
    }

    TempFolder folder;
    QString root;
};

QStringList relativePaths(const QList<FoundTextFile>& files) {
    QStringList paths;
    for (const FoundTextFile& file : files) paths << (file.segments + QStringList{file.name}).join('/');
    paths.sort();
    return paths;
}

// A store that answers after a real wait, as the repository on its thread does, and records
// what it was asked to make.
class RecordingStore : public FolderImportStore {
public:
    QCoro::Task<QString> createNotebook(QString name) override {
        co_await suspendFor(1);
        calls << "notebook " + name;
        co_return QString("nb");
    }
    QCoro::Task<QString> createFolder(QString notebookId, QString name,
                                      std::optional<QString> parentId) override {
        co_await suspendFor(1);
        const QString id = "f" + QString::number(++_folders);
        calls << QString("folder %1 %2 under %3").arg(id, name, parentId.value_or("top"));
        co_return id;
    }
    QCoro::Task<double> nextNotePosition() override {
        co_await suspendFor(1);
        co_return 5000.0;
    }
    QCoro::Task<QString> createImportedNote(ImportedNote note) override {
        co_await suspendFor(1);
        if (failOnNote == int(notes.size())) throw std::runtime_error("disk full");
        notes.push_back(note);
        co_return "n" + QString::number(notes.size());
    }

    QStringList calls;
    std::vector<ImportedNote> notes;
    int failOnNote = -1;

private:
    int _folders = 0;
};

}  // namespace

TEST(FolderWalk, FindsTextFilesByLowerCaseExtensionWithoutFollowingLinksOrGoingPastDepth32) {
    GeneratedTree tree;
    const FolderWalkResult walk = walkTextFiles(tree.root);
    const QList<FoundTextFile>& found = walk.files;
    QStringList chain;
    for (int level = 1; level <= 32; ++level) chain << QString("d%1").arg(level);
    QStringList expected{
        ".hidden/d.mdown",           "a.md", "notes.TXT", "sub/b.txt", "sub/deeper/c.markdown",
        chain.join('/') + "/at32.md"};
    expected.sort();
    EXPECT_EQ(relativePaths(found), expected);
    for (const FoundTextFile& file : found)
        EXPECT_TRUE(file.path.startsWith(tree.root)) << file.path.toStdString();
    EXPECT_EQ(walk.skippedNames, 0);
}

TEST(FolderWalk, FilesWhoseNamesAreNotUtf8AreCountedNotLost) {
    GeneratedTree tree;
    const QStringList found = relativePaths(walkTextFiles(tree.root).files);
    const QByteArray root = QFile::encodeName(tree.root);
    const auto writeRaw = [](const QByteArray& path) {
        FILE* file = std::fopen(path.constData(), "w");
        ASSERT_NE(file, nullptr) << path.toHex().toStdString();
        std::fputs("text", file);
        std::fclose(file);
    };
    // Latin-1 names, as older systems and archives make them: the file, or a folder above it.
    writeRaw(root + "/caf\xE9.md");
    writeRaw(root + "/ph\xF6to.png");  // not importable, whatever its name
    ASSERT_EQ(::mkdir(root + "/d\xE9j\xE0", 0700), 0);
    writeRaw(root + "/d\xE9j\xE0/inside.txt");
    ASSERT_EQ(::mkdir(root + "/d\xE9j\xE0/deeper", 0700), 0);
    writeRaw(root + "/d\xE9j\xE0/deeper/further.md");
    writeRaw(root + "/sub/\xFF.text");

    const FolderWalkResult walk = walkTextFiles(tree.root);
    EXPECT_EQ(walk.skippedNames, 4);
    EXPECT_EQ(relativePaths(walk.files), found);
}

TEST(FolderWalk, AnUnreadableDirectoryIsSkippedAndTheWalkGoesOn) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
    GeneratedTree tree;
    QFile::setPermissions(tree.root + "/sub", QFileDevice::WriteOwner);
    const QStringList paths = relativePaths(walkTextFiles(tree.root).files);
    QFile::setPermissions(tree.root + "/sub",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(paths.contains("sub/b.txt"));
    EXPECT_TRUE(paths.contains("a.md"));
}

TEST(FolderWalk, NamesTitlesAndExtensions) {
    struct Case {
        QString input;
        QString basename;
        QString fallback;
        bool importable;
    };
    const Case cases[] = {
        {"/home/ann/Recipes", "Recipes", "Recipes", false},
        {"/home/ann/Recipes/", "Recipes", "Recipes", false},
        {"C:\\Users\\ann\\groceries.md", "groceries.md", "groceries", true},
        {"/", "", "", false},
        {".md", ".md", ".md", true},
        {"archive.tar.text", "archive.tar.text", "archive.tar", true},
        {"notes.TXT", "notes.TXT", "notes", true},
        {"Notes.MarkDn", "Notes.MarkDn", "Notes", true},
        {"README", "README", "README", false},
        {"image.png", "image.png", "image", false},
    };
    for (const Case& c : cases) {
        const QString name = pathBasename(c.input);
        EXPECT_EQ(name, c.basename) << c.input.toStdString();
        EXPECT_EQ(fileTitleFallback(name), c.fallback) << c.input.toStdString();
        EXPECT_EQ(isImportableTextName(name), c.importable) << c.input.toStdString();
    }
    EXPECT_EQ(importedNotebookName("/"), "Imported notes");
    EXPECT_EQ(importedNotebookName("/home/ann/  Recipes  "), "Recipes");
}

TEST(FolderWalk, DecodesLenientlyOrStrictly) {
    const QByteArray broken = QByteArray("caf") + char(0xC3) + "!" + char(0xE2) + char(0x82);
    EXPECT_EQ(decodeUtf8Leniently(broken), QString("caf\uFFFD!\uFFFD\uFFFD"));
    QString reason;
    EXPECT_FALSE(decodeUtf8Strictly(broken, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(decodeUtf8Strictly(QByteArray("\xEF\xBB\xBF"
                                            "café")),
              QString("café"));
}

TEST(FolderImportRun, MakesEachFolderOnceInTheOrderTheFilesNeedThemAndTitlesFromFileNames) {
    TempFolder folder;
    const QString root = folder.file("Recipes");
    QList<FoundTextFile> files;
    const auto add = [&](QStringList segments, QString name, QByteArray text) {
        const QString path = root + "/" + (segments + QStringList{name}).join('/');
        QDir().mkpath(QFileInfo(path).path());
        writeFileBytes(path, text);
        files.append({segments, name, path});
    };
    add({}, "groceries.md", "- eggs");
    add({"sub", "deeper"}, "c.markdown", "# Shopping\ncake");
    add({"sub"}, "b.txt", QByteArray("bad ") + char(0xFF));
    add({"sub", "deeper"}, "d.md", "more");
    files.append({{"gone"}, "vanished.md", root + "/gone/vanished.md"});  // deleted after the walk

    RecordingStore store;
    FolderImportRun run(store, files);
    QList<int> progress;
    EXPECT_EQ(runTask(run.run("Recipes", [&](int done) { progress << done; })), "nb");

    EXPECT_EQ(store.calls,
              (QStringList{"notebook Recipes", "folder f1 sub under top", "folder f2 deeper under f1"}));
    ASSERT_EQ(store.notes.size(), 4u);
    const auto titleAndFolder = [&](int i) {
        return store.notes[i].title + " @" + store.notes[i].folderId.value_or("top") + " " +
               QString::number(*store.notes[i].position);
    };
    EXPECT_EQ(titleAndFolder(0), "groceries @top 5000");
    EXPECT_EQ(titleAndFolder(1), "Shopping @f2 6000");
    EXPECT_EQ(titleAndFolder(2), "b @f1 7000");
    EXPECT_EQ(titleAndFolder(3), "d @f2 8000");
    EXPECT_EQ(store.notes[2].blocks.front().text, QString("bad \uFFFD"));
    EXPECT_EQ(run.imported(), 4);
    EXPECT_EQ(progress, (QList<int>{0, 1, 2, 3, 4, 5}));
}

TEST(FolderImportRun, AStoreFailureIsPassedOnAndKeepsWhatWasMade) {
    TempFolder folder;
    QList<FoundTextFile> files;
    for (const QString name : {"one.md", "two.md", "three.md"}) {
        writeFileBytes(folder.file(name), "text");
        files.append({{}, name, folder.file(name)});
    }
    RecordingStore store;
    store.failOnNote = 1;
    FolderImportRun run(store, files);
    EXPECT_THROW(runTask(run.run("x")), std::runtime_error);
    EXPECT_EQ(store.notes.size(), 1u);
}
