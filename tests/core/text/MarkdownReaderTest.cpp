#include "TextTestSupport.h"
#include "core/data/model/Note.h"
#include "core/text/MarkdownReader.h"

#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

using namespace vellis;
using vellis::testing::BlockShape;
using vellis::testing::shapes;
using T = NoteBlockType;

namespace {

struct ReaderCase {
    const char* name;
    QString text;
    bool extractTitle;
    QString title;
    QList<BlockShape> blocks;
};

void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

class MarkdownReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(MarkdownReaderTable, ReadsTitleAndBlocks) {
    const ReaderCase& c = GetParam();
    const ParsedMarkdown parsed = parseMarkdown(c.text, c.extractTitle);
    EXPECT_EQ(parsed.title, c.title);
    EXPECT_EQ(shapes(parsed.blocks), c.blocks);
}

const ReaderCase kBlockKinds[] = {
    {"title and heading", "# A\n# B", true, "A", {{T::heading, "B", 1}}},
    {"no title extraction", "# A\n# B", false, "A", {{T::heading, "A", 1}, {T::heading, "B", 1}}},
    {"title taken wherever it stands",
     "intro\n\n# Later\n## Sub",
     true,
     "Later",
     {{T::paragraph, "intro"}, {T::heading, "Sub", 2}}},
    {"heading levels capped at 4",
     "### three\n##### five\n###### six",
     false,
     "three",
     {{T::heading, "three", 3}, {T::heading, "five", 4}, {T::heading, "six", 4}}},
    {"hashes without blank are text", "##\n#tag", true, "## #tag", {{T::paragraph, "## #tag"}}},
    {"heading text trimmed, tab after hashes", "##\t  spaced  ", true, "spaced", {{T::heading, "spaced", 2}}},
    {"paragraph lines join with blanks",
     "one\n  two  \nthree",
     true,
     "one two three",
     {{T::paragraph, "one two three"}}},
    {"text then bullet", "text\n- item", true, "text", {{T::paragraph, "text"}, {T::bullet, "item"}}},
    {"bullets with both markers and tasks",
     "- a\n* b\n- [x] done\n- [ ] open",
     true,
     "a",
     {{T::bullet, "a"}, {T::bullet, "b"}, {T::bullet, "[x] done"}, {T::bullet, "[ ] open"}}},
    {"numbered items drop their numbers",
     "1. one\n7) seven\n10.  ten",
     true,
     "one",
     {{T::numbered, "one"}, {T::numbered, "seven"}, {T::numbered, "ten"}}},
    {"quote", "> quoted  text", true, "quoted  text", {{T::quote, "quoted  text"}}},
    {"dividers of each kind after a block",
     "a\n---\n***\n___",
     true,
     "a",
     {{T::paragraph, "a"}, {T::divider, ""}, {T::divider, ""}, {T::divider, ""}}},
    {"divider before any block is dropped", "---\na", true, "a", {{T::paragraph, "a"}}},
    {"code fence with language",
     "```python\n  x = 1\n\n# not a title\n```\nafter",
     true,
     "python\n  x = 1\n\n# not a title",
     {{T::code, "python\n  x = 1\n\n# not a title"}, {T::paragraph, "after"}}},
    {"tilde fence, blank language", "~~~\ncode\n~~~", true, "\ncode", {{T::code, "\ncode"}}},
    {"tilde fence not closed by backticks",
     "~~~ sh\n```\nls\n~~~~",
     true,
     "sh\n```\nls",
     {{T::code, "sh\n```\nls"}}},
    {"longer closing fence closes", "````c\nint x;\n`````", true, "c\nint x;", {{T::code, "c\nint x;"}}},
    {"unterminated fence runs to the end",
     "# T\n```js\n  let a;\n\n    b();",
     true,
     "T",
     {{T::code, "js\n  let a;\n\n    b();"}}},
    {"code block first", "```\nfirst\n```\n# Title", true, "Title", {{T::code, "\nfirst"}}},
    {"fence ends a paragraph",
     "text\n```\ncode\n```",
     true,
     "text",
     {{T::paragraph, "text"}, {T::code, "\ncode"}}},
    {"not markdown: plus, bare gt, bare number",
     "+ plus\n>quote\n1.",
     true,
     "+ plus >quote 1.",
     {{T::paragraph, "+ plus >quote 1."}}},
    {"empty text", "", true, "Untitled", {}},
    {"blank lines only", " \n\t\n", true, "Untitled", {}},
    {"only a title", "# Just a title", true, "Just a title", {}},
    {"CRLF line ends",
     "# T\r\n\r\n- a\r\n  - b\r\nline\r\n",
     true,
     "T",
     {{T::bullet, "a"}, {T::bullet, "b", 1}, {T::paragraph, "line"}}},
    {"CRLF inside code", "```\r\na\r\nb\r\n```", true, "\na\nb", {{T::code, "\na\nb"}}},
    {"unicode blanks count as whitespace",
     "\u00a0# Titel\u3000\n##\u2003sub\u00a0",
     true,
     "Titel",
     {{T::heading, "sub", 2}}},
};
INSTANTIATE_TEST_SUITE_P(BlockKinds, MarkdownReaderTable, ::testing::ValuesIn(kBlockKinds));

const ReaderCase kIndents[] = {
    {"indent 0 to 4 by blanks",
     "- a\n  - b\n    - c\n      - d\n        - e",
     true,
     "a",
     {{T::bullet, "a", 0},
      {T::bullet, "b", 1},
      {T::bullet, "c", 2},
      {T::bullet, "d", 3},
      {T::bullet, "e", 4}}},
    {"odd blanks round down",
     "   - three\n     1. five",
     true,
     "three",
     {{T::bullet, "three", 1}, {T::numbered, "five", 2}}},
    {"tab counts two",
     "\t1. tab\n\t\t- two tabs\n \t- blank and tab",
     true,
     "tab",
     {{T::numbered, "tab", 1}, {T::bullet, "two tabs", 2}, {T::bullet, "blank and tab", 1}}},
    {"deep indents capped at 4",
     "          - ten blanks",
     true,
     "ten blanks",
     {{T::bullet, "ten blanks", 4}}},
    {"quotes and headings ignore indent",
     "    > q\n    ## h",
     true,
     "q",
     {{T::quote, "q"}, {T::heading, "h", 2}}},
};
INSTANTIATE_TEST_SUITE_P(Indents, MarkdownReaderTable, ::testing::ValuesIn(kIndents));

}  // namespace

TEST(MarkdownReader, GivesEveryBlockAFreshUuid) {
    const ParsedMarkdown parsed = parseMarkdown("a\n\nb\n- c");
    QSet<QString> ids;
    for (const NoteBlock& block : parsed.blocks) {
        EXPECT_EQ(QUuid(block.id).version(), QUuid::Random) << block.id.toStdString();
        ids.insert(block.id);
    }
    EXPECT_EQ(ids.size(), parsed.blocks.size());
}

TEST(MarkdownRoundTrip, BlocksThroughMarkdownComeBackTheSame) {
    const QList<BlockShape> body{
        {T::heading, "Plan", 1},
        {T::paragraph, "Intro with *stars* and “quotes”."},
        {T::heading, "Steps", 2},
        {T::numbered, "first"},
        {T::numbered, "nested", 1},
        {T::bullet, "[x] ticked", 2},
        {T::numbered, "second"},
        {T::bullet, "[ ] open"},
        {T::divider, ""},
        {T::quote, "a quote"},
        {T::code, "cpp\nint main() {\n\n    return 0;\n}"},
        {T::code, "\nplain"},
        {T::heading, "Deep", 4},
        {T::paragraph, "end"},
    };
    const QString markdown = Note::markdown(vellis::testing::blocksOf(body));
    const ParsedMarkdown parsed = parseMarkdown(markdown, /*extractTitle=*/false);
    EXPECT_EQ(shapes(parsed.blocks), body);
    // And the text is a fixed point: writing the read blocks gives the same Markdown.
    EXPECT_EQ(Note::markdown(parsed.blocks), markdown);
}
