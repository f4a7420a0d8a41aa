#include "FileSizeLimit.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "core/text/ExportName.h"
#include "features/notes/export/ExportPaths.h"
#include "features/notes/export/ExportWriter.h"
#include "features/notes/export/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zip.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace vellis {
namespace {

struct ReadEntry {
    QString name;
    QByteArray bytes;
    quint32 mode = 0;
};

// The archive as an independent reader sees it.
QList<ReadEntry> readArchive(const QByteArray& archive) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(source);
        ADD_FAILURE() << "archive does not open";
        return {};
    }
    QList<ReadEntry> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), ZIP_FL_ENC_UTF_8, &stat);
        ReadEntry entry;
        entry.name = QString::fromUtf8(stat.name);
        entry.bytes.resize(qsizetype(stat.size));
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        zip_fread(file, entry.bytes.data(), stat.size);
        zip_fclose(file);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(zip, zip_uint64_t(i), 0, &system, &attributes);
        entry.mode = attributes >> 16;
        entries << entry;
    }
    zip_close(zip);
    return entries;
}

QList<ExportGroup> hostileGroups() {
    const QString longName = QString(300, QChar(u'é'));
    return {
        {"a/b:c", {{"Plan.md", "# Plan\n\nbody"}, {"Sub/Plan.md", "# Plan\n\nnested"}}},
        {"..", {{"x.md", "# x\n\n"}}},
        {"A/B:C", {{"y.md", "# y\n\n"}}},
        {"con.txt", {{"z.md", "# z\n\n"}}},
        {longName, {{"long.md", "# long\n\n"}}},
    };
}

TEST(ExportWriterTest, GroupFoldersAreSanitisedAndUniqueIgnoringCase) {
    const QStringList folders = exportGroupFolders(hostileGroups());
    ASSERT_EQ(folders.size(), 5);
    EXPECT_EQ(folders[0], "a b c");
    EXPECT_EQ(folders[1], "Notebook");
    EXPECT_EQ(folders[2], "A B C (2)");
    EXPECT_EQ(folders[3], "con_.txt");
    EXPECT_LE(folders[4].toUtf8().size(), 120);
    EXPECT_EQ(exportGroupFolders({{"Ideas", {}}, {"IDEAS", {}}}), (QStringList{"Ideas", "IDEAS (2)"}));
}

TEST(ExportWriterTest, ArchivePassesUnzipAndHoldsEveryFileWithMode0644) {
    const QByteArray archive = encodeZipArchive(exportArchiveEntries(hostileGroups()));
    const QList<ReadEntry> entries = readArchive(archive);
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[0].name, "a b c/Plan.md");
    EXPECT_EQ(entries[0].bytes, "# Plan\n\nbody");
    EXPECT_EQ(entries[1].name, "a b c/Sub/Plan.md");
    EXPECT_EQ(entries[2].name, "Notebook/x.md");
    EXPECT_TRUE(entries[5].name.startsWith(QString(10, QChar(u'é'))));
    for (const ReadEntry& entry : entries) {
        EXPECT_EQ(entry.mode, quint32(S_IFREG | 0644)) << entry.name.toStdString();
        EXPECT_TRUE(isSafeExportPath(entry.name)) << entry.name.toStdString();
    }

    const QString unzip = QStandardPaths::findExecutable("unzip");
    if (unzip.isEmpty()) GTEST_SKIP() << "unzip is not installed";
    QTemporaryDir folder;
    QFile file(folder.filePath("export.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();
    QProcess test;
    test.start(unzip, {"-t", file.fileName()});
    ASSERT_TRUE(test.waitForFinished(30000));
    EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardOutput().toStdString();
}

TEST(ExportWriterTest, PathsThatCouldLeaveTheirFolderAreRefused) {
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"Notebook/Plan.md", true}, {"a b/c d/e.md", true}, {"../x.md", false},  {"a/../../x.md", false},
        {"/etc/x.md", false},       {"a//b.md", false},     {"a/./b.md", false}, {"a\\..\\b.md", false},
        {"C:/x.md", false},         {"a/b\n.md", false},    {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isSafeExportPath(c.path), c.safe) << c.path;
    EXPECT_THROW(encodeZipArchive({{"../evil.md", "x"}}), ExportError);
    EXPECT_EQ(exportBasename("/home/me/Export/"), "Export");
    EXPECT_EQ(exportBasename("C:\\Users\\me\\out"), "out");
}

TEST(ExportWriterTest, FilesAreWrittenIntoTheChosenFolderOnly) {
    QTemporaryDir root;
    // Replaced, not appended to.
    QDir(root.path()).mkpath("a b c");
    QFile old(root.filePath("a b c/Plan.md"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer text");
    old.close();

    EXPECT_EQ(writeExportToDirectory(root.path(), hostileGroups()), 6);
    QFile plan(root.filePath("a b c/Plan.md"));
    ASSERT_TRUE(plan.open(QIODevice::ReadOnly));
    EXPECT_EQ(plan.readAll(), "# Plan\n\nbody");
    QStringList written;
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) written << QDir(root.path()).relativeFilePath(it.next());
    EXPECT_EQ(written.size(), 6);
    for (const QString& path : written) EXPECT_FALSE(path.startsWith("..")) << path.toStdString();
}

QStringList entriesBelow(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

TEST(ExportWriterTest, ALinkInTheChosenFolderDoesNotCarryTheExportOutside) {
    struct Row {
        const char* name;
        const char* realFolder;  // made in the chosen folder first, when set
        const char* link;        // in the chosen folder, leading to the other folder
        QList<ExportGroup> groups;
    };
    const Row rows[] = {
        {"a notebook's folder is a link",
         nullptr,
         "Work",
         {{"A", {{"one.md", "1"}}}, {"Work", {{"Sub/Plan.md", "# Plan\n\n"}}}}},
        {"a folder further down is a link",
         "Home",
         "Home/Sub",
         {{"Home", {{"Sub/Deep/Plan.md", "# Plan\n\n"}}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir root;
        QTemporaryDir outside;
        if (row.realFolder) ASSERT_TRUE(QDir(root.path()).mkpath(row.realFolder));
        ASSERT_TRUE(QFile::link(outside.path(), root.filePath(row.link)));
        const QStringList before = entriesBelow(root.path());
        EXPECT_THROW(writeExportToDirectory(root.path(), row.groups), ExportError);
        EXPECT_EQ(entriesBelow(outside.path()), QStringList());
        // Refused before anything was made, also the files of the group before it.
        EXPECT_EQ(entriesBelow(root.path()), before);
    }

    // A link where a file goes is replaced by the file; its target keeps its content.
    QTemporaryDir root;
    QTemporaryDir outside;
    QDir(root.path()).mkpath("Home");
    QFile target(outside.filePath("victim.txt"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("keep");
    target.close();
    ASSERT_TRUE(QFile::link(target.fileName(), root.filePath("Home/Plan.md")));
    EXPECT_EQ(writeExportToDirectory(root.path(), {{"Home", {{"Plan.md", "# Plan\n\n"}}}}), 1);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "keep");
    EXPECT_FALSE(QFileInfo(root.filePath("Home/Plan.md")).isSymLink());
}

TEST(ExportWriterTest, AnUnsafePathAnywhereIsRefusedBeforeTheFirstFile) {
    QTemporaryDir root;
    EXPECT_THROW(writeExportToDirectory(root.path(), {{"A", {{"one.md", "1"}}}, {"B", {{"../two.md", "2"}}}}),
                 ExportError);
    EXPECT_EQ(entriesBelow(root.path()), QStringList());
}

// Names are cleaned by the rule the path check applies, so no name the cleaning gives is refused
// later: not half-way through a folder export, not for the whole archive.
TEST(ExportWriterTest, EveryCleanedNamePassesThePathCheck) {
    QList<char16_t> characters;
    for (char16_t c = 0; c < 0x80; ++c) characters << c;
    characters << 0x80 << 0x9f << 0xa0 << 0x2028 << 0xfeff;
    for (const char16_t c : characters) {
        const QString cleaned = sanitizeExportName(QStringLiteral("a") + QChar(c) + QStringLiteral("b"), "F");
        EXPECT_TRUE(isSafeExportPath("Notebook/" + cleaned + ".md")) << "U+" << std::hex << int(c);
    }

    QTemporaryDir root;
    const QList<ExportGroup> groups{{"First", {{"one.md", "1"}}},
                                    {QStringLiteral("a\x7f"
                                                    "b"),
                                     {{"two.md", "2"}}}};
    EXPECT_EQ(writeExportToDirectory(root.path(), groups), 2);
    EXPECT_EQ(entriesBelow(root.path()), (QStringList{"First", "First/one.md", "a b", "a b/two.md"}));
    EXPECT_EQ(readArchive(encodeZipArchive(exportArchiveEntries(groups))).size(), 2);
}

TEST(ExportWriterTest, AFolderThatCannotBeMadeFailsAfterKeepingWhatWasWritten) {
    QTemporaryDir root;
    // A file where the second group's folder has to go: it can never become a folder.
    QFile blocker(root.filePath("B"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(writeExportToDirectory(root.path(), {{"A", {{"one.md", "1"}}}, {"B", {{"two.md", "2"}}}}),
                 ExportError);
    EXPECT_TRUE(QFileInfo::exists(root.filePath("A/one.md")));
}

// An export over an earlier one while the disk is full: the earlier files keep their bytes and the
// caller hears why, instead of a count of files written.
TEST(ExportWriterTest, AFullDiskFailsTheExportAndKeepsTheEarlierFiles) {
    QTemporaryDir root;
    const QList<ExportGroup> earlier{
        {"Notebook", {{"Top.md", "# Top\n\nfirst"}, {"Sub/Inner.md", "# Inner\n\nfirst"}}}};
    ASSERT_EQ(writeExportToDirectory(root.path(), earlier), 2);
    const QList<ExportGroup> later{
        {"Notebook", {{"Top.md", "# Top\n\nsecond"}, {"Sub/Inner.md", "# Inner\n\nsecond"}}}};
    std::optional<QString> failure;
    {
        testing::FileSizeLimit limit(0);
        ASSERT_TRUE(limit.isActive());
        try {
            writeExportToDirectory(root.path(), later);
        } catch (const ExportError& error) {
            failure = error.message();
        }
    }
    ASSERT_TRUE(failure) << "the export answered success";
    EXPECT_TRUE(failure->contains("File too large")) << failure->toStdString();
    EXPECT_EQ(testing::readFileBytes(root.filePath("Notebook/Top.md")), "# Top\n\nfirst");
    EXPECT_EQ(testing::readFileBytes(root.filePath("Notebook/Sub/Inner.md")), "# Inner\n\nfirst");
    EXPECT_EQ(
        QDir(root.filePath("Notebook")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList{"Sub", "Top.md"}));
}

}  // namespace
}  // namespace vellis
