#include "TextTestSupport.h"
#include "core/text/ExportName.h"
#include "core/text/NotebookExport.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace vellis;

namespace {

Folder folder(const QString& id, const QString& name, const std::optional<QString>& parentId = std::nullopt) {
    return {id, "nb", parentId, name, std::nullopt};
}

Note note(const QString& title, const std::optional<QString>& folderId = std::nullopt) {
    Note n;
    n.id = title + "-id";
    n.notebookId = "nb";
    n.folderId = folderId;
    n.title = title;
    n.blocks = {{"b", NoteBlockType::paragraph, "body of " + title, 0}};
    return n;
}

QStringList pathsOf(const QList<ExportFile>& files) {
    QStringList paths;
    for (const ExportFile& file : files) paths.append(file.path);
    return paths;
}

// Every path and every folder prefix of it, as a file system that ignores letter case and Unicode
// normalisation sees it: no two files, and no file and folder, may share one.
void expectNoPathCollisions(const QList<ExportFile>& files) {
    QSet<QString> filePaths;
    QSet<QString> folderPaths;
    for (const ExportFile& file : files) {
        const QString lower = file.path.normalized(QString::NormalizationForm_C).toCaseFolded();
        EXPECT_FALSE(filePaths.contains(lower)) << file.path.toStdString();
        filePaths.insert(lower);
        for (qsizetype slash = lower.indexOf('/'); slash >= 0; slash = lower.indexOf('/', slash + 1)) {
            folderPaths.insert(lower.left(slash));
        }
    }
    EXPECT_TRUE((filePaths & folderPaths).isEmpty());
}

}  // namespace

TEST(ExportName, MakesNamesSafeOnEveryDesktopSystem) {
    const std::pair<QString, QString> cases[] = {
        {"a/b\\c:d*e?f\"g<h>i|j", "a b c d e f g h i j"},
        {"  lots   of\tspace \n", "lots of space"},
        {"tab\x01"
         "control\x1f",
         "tab control"},
        {"ends with dots...", "ends with dots"},
        {"trailing . . ", "trailing"},
        {".hidden", ".hidden"},
        {"Café “quoted”", "Café “quoted”"},
        {".", "FALLBACK"},
        {"..", "FALLBACK"},
        {" . / . ", "FALLBACK"},
        {"", "FALLBACK"},
        {"///", "FALLBACK"},
        {"\x01\x1f", "FALLBACK"},
        {"a\x7f"
         "b",
         "a b"},
        {"\x7f", "FALLBACK"},
        {"con", "con_"},
        {"CON", "CON_"},
        {"aux.txt", "aux_.txt"},
        {"LPT9", "LPT9_"},
        {"Com1.tar.gz", "Com1_.tar.gz"},
        {"nul.", "nul_"},
        {"prn ", "prn_"},
        {"CONSOLE", "CONSOLE"},
        {"COM0", "COM0"},
        {"xcon", "xcon"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(sanitizeExportName(name, "FALLBACK"), expected) << name.toStdString();
    }
}

TEST(ExportName, CapsLongNamesAtWholeCharactersAndCleansTheCut) {
    EXPECT_EQ(sanitizeExportName(QString(300, 'a'), "F"), QString(kMaxExportNameBytes, 'a'));

    // Two bytes each in UTF-8.
    EXPECT_EQ(sanitizeExportName(QString(100, QChar(0xE9)), "F"),
              QString(kMaxExportNameBytes / 2, QChar(0xE9)));

    // Four bytes each: the cut never splits a surrogate pair.
    QString emoji;
    for (int i = 0; i < 40; ++i) emoji += QString::fromUtf8("😀");
    const QString cutEmoji = sanitizeExportName(emoji, "F");
    EXPECT_EQ(cutEmoji.toUtf8().size(), kMaxExportNameBytes);
    EXPECT_FALSE(cutEmoji.back().isHighSurrogate());

    // A cut that ends on dots or blanks drops them again.
    EXPECT_EQ(sanitizeExportName(QString(kMaxExportNameBytes - 2, 'a') + " ..tail", "F"),
              QString(kMaxExportNameBytes - 2, 'a'));
}

TEST(NotebookExport, LaysOutNotesInAFolderTreeWithUniqueCaseInsensitivePaths) {
    const QList<Folder> folders{
        folder("f1", "Projects"),
        folder("f2", "projects"),
        folder("f3", "Work/Home: *2024*?", "f1"),
        folder("f4", "CON"),
        folder("f5", "..", "f1"),
        folder("f7", "Orphan"),
        folder("f6", "ORPHAN", "missing-parent"),
        folder("f8", "N.md", "f1"),
    };
    const QList<Note> notes{
        note("Idea", "f1"),   note("idea", "f1"), note("///"),        note("Untitled note"),
        note("Report", "f3"), note("x", "gone"),  note("N", "f1"),    note("aux.txt", "f4"),
        note("Note", "f6"),   note("Note", "f5"), note("Note", "f7"), note("Spare", "f2"),
    };
    const QList<ExportFile> files = buildNotebookExport(folders, notes);
    EXPECT_EQ(pathsOf(files), (QStringList{
                                  "Projects/Idea.md",
                                  "Projects/idea (2).md",
                                  "Untitled note.md",
                                  "Untitled note (2).md",
                                  "Projects/Work Home 2024/Report.md",
                                  "x.md",
                                  "Projects/N (2).md",  // "N.md" is a folder there
                                  "CON_/aux_.txt.md",
                                  "ORPHAN (2)/Note.md",  // parent missing: top level, de-duplicated there
                                  "Projects/Folder/Note.md",
                                  "Orphan/Note.md",
                                  "projects (2)/Spare.md",
                              }));
    expectNoPathCollisions(files);
    // The content keeps the title as stored, not the file name.
    EXPECT_EQ(files.at(2).content, "# ///\n\nbody of ///");
}

TEST(NotebookExport, CounterSkipsNamesAlreadyTaken) {
    const QList<ExportFile> files =
        buildNotebookExport({}, {note("A"), note("A (2)"), note("a"), note("A (2)")});
    EXPECT_EQ(pathsOf(files), (QStringList{"A.md", "A (2).md", "a (3).md", "A (2) (2).md"}));
}

// A name typed on the keyboard is composed ("é"); one from an imported file name is often decomposed
// ("e" and a combining accent). A file system that normalises names takes them for one file, so one
// note would overwrite the other. The names themselves are written as they are.
TEST(NotebookExport, NamesThatDifferOnlyInNormalisationOrCaseFoldingAreDeDuplicated) {
    const QString composed = QString::fromUtf8("Caf\u00e9");
    const QString decomposed = QString::fromUtf8("Cafe\u0301");
    const QString finalSigma = QString::fromUtf8("\u039f\u03b4\u03bf\u03c2");  // ends in final sigma
    const QString capitalSigma = QString::fromUtf8("\u039f\u0394\u039f\u03a3");
    const QList<Folder> folders{folder("f1", composed), folder("f2", decomposed)};
    const QList<ExportFile> files =
        buildNotebookExport(folders, {note(composed), note(decomposed), note(finalSigma), note(capitalSigma),
                                      note("n", "f1"), note("n", "f2")});
    EXPECT_EQ(pathsOf(files), (QStringList{
                                  composed + ".md",
                                  decomposed + " (2).md",
                                  finalSigma + ".md",
                                  capitalSigma + " (2).md",
                                  composed + "/n.md",
                                  decomposed + " (2)/n.md",
                              }));
    expectNoPathCollisions(files);
}

TEST(NotebookExport, LoopingParentLinksStillGiveEveryFolderOneUniquePlace) {
    const QList<Folder> folders{
        folder("a", "A", "b"),
        folder("b", "B", "a"),
        folder("c", "B"),
        folder("d", "A", "c"),
    };
    const QList<ExportFile> files =
        buildNotebookExport(folders, {note("n", "a"), note("n", "b"), note("n", "c"), note("n", "d")});
    EXPECT_EQ(pathsOf(files), (QStringList{"A/n.md", "A/B/n.md", "B/n.md", "B/A/n.md"}));
    expectNoPathCollisions(files);
}

TEST(FolderExport, PathsAreRelativeToTheExportedFolder) {
    const QList<Folder> folders{
        folder("x", "Outer"),  folder("f", "F", "x"),       folder("c", "C", "f"),
        folder("g", "G", "c"), folder("s", "Sibling", "x"),
    };
    const QList<Note> notes{note("N", "c"), note("M", "f"),    note("O", "x"),
                            note("S", "s"), note("Deep", "g"), note("Top")};
    EXPECT_EQ(pathsOf(buildFolderExport(folders, notes, folders.at(1))),
              (QStringList{"C/N.md", "M.md", "C/G/Deep.md"}));
}

TEST(FolderExport, ExportedFolderIsTheRootEvenWhenItsParentLinkLoops) {
    const QList<Folder> folders{folder("f", "F", "c"), folder("c", "C", "f")};
    EXPECT_EQ(pathsOf(buildFolderExport(folders, {note("N", "c"), note("M", "f")}, folders.at(0))),
              (QStringList{"C/N.md", "M.md"}));
}
