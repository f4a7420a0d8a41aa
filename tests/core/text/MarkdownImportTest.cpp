#include "TestSupport.h"
#include "TextTestSupport.h"
#include "core/text/MarkdownExport.h"
#include "core/text/MarkdownImport.h"

#include <gtest/gtest.h>

using namespace vellis;
using vellis::testing::BlockShape;
using vellis::testing::shapes;
using T = NoteBlockType;

TEST(MarkdownImport, FallbackTitleOnlyWhenTheTextHasNoTitleLine) {
    struct Case {
        const char* name;
        QString text;
        QString fallback;
        QString title;
    };
    const Case cases[] = {
        {"no title line takes the file name", "just text\n- item", "  meeting notes  ", "meeting notes"},
        {"title line wins", "intro\n# Real title", "file", "Real title"},
        {"indented title line counts", "   # Indented", "file", "Indented"},
        {"a title line inside code leaves the fallback aside", "```\n# comment\n```", "file", "\n# comment"},
        {"blank fallback is ignored", "first line", " \t", "first line"},
        {"no fallback, no text", "", "", "Untitled"},
        {"heading of level 2 is not a title line", "## Sub", "file", "file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(markdownImportNote("nb", c.text, std::nullopt, c.fallback).title, c.title) << c.name;
    }
}

TEST(MarkdownImport, WritesAProseNoteWithTheParsedBlocksThroughTheWriter) {
    class RecordingWriter : public ImportedNoteWriter {
    public:
        // Like the repository on its database thread, the writer answers later.
        QCoro::Task<QString> createImportedNote(ImportedNote note) override {
            co_await vellis::testing::suspendFor(2);
            received.push_back(std::move(note));
            co_return QStringLiteral("note-%1").arg(received.size());
        }
        std::vector<ImportedNote> received;
    } writer;

    const QString id = vellis::testing::runTask(importMarkdown(
        writer, "nb-1", "# Groceries\r\n- [ ] milk\r\n- eggs", QString("folder-1"), "file", 2500.0));
    EXPECT_EQ(id, "note-1");
    ASSERT_EQ(writer.received.size(), 1u);
    const ImportedNote& note = writer.received.front();
    EXPECT_EQ(note.notebookId, "nb-1");
    EXPECT_EQ(note.folderId, "folder-1");
    EXPECT_EQ(note.title, "Groceries");
    EXPECT_EQ(note.style, NoteStyle::prose);
    EXPECT_EQ(note.position, 2500.0);
    EXPECT_EQ(shapes(note.blocks), (QList<BlockShape>{{T::bullet, "[ ] milk"}, {T::bullet, "eggs"}}));

    vellis::testing::runTask(importMarkdown(writer, "nb-1", "text", std::nullopt));
    EXPECT_EQ(writer.received.back().folderId, std::nullopt);
    EXPECT_EQ(writer.received.back().position, std::nullopt);
}

TEST(MarkdownExport, NoteFileIsTitleHeadingThenBody) {
    Note note;
    note.title = "Trip / plans";
    note.blocks = {{"id", T::paragraph, "Pack", 0}, {"id2", T::bullet, "tent", 0}};
    EXPECT_EQ(exportMarkdown(note), "# Trip / plans\n\nPack\n\n- tent");

    // Exported files import back to the same title and body.
    const ImportedNote imported = markdownImportNote("nb", exportMarkdown(note), std::nullopt, "other");
    EXPECT_EQ(imported.title, note.title);
    EXPECT_EQ(shapes(imported.blocks), shapes(note.blocks));
}
