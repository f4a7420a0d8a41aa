// Full-text search on a real database: typed text is matched as text, whatever it holds.
#include "NoteStoreFixture.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::paragraph;
using testing::runTask;

class NoteSearchTest : public testing::NoteStoreFixture {
protected:
    NoteSearchTest() {
        addNotebook(QStringLiteral("nb"));
        addNote(QStringLiteral("nb"), QStringLiteral("Shopping"),
                {paragraph(QStringLiteral("buy milk and bread"))});
        addNote(QStringLiteral("nb"), QStringLiteral("Quotes"),
                {paragraph(QStringLiteral("she said \"hello\" NEAR the door (twice) OR more"))});
        addNote(QStringLiteral("nb"), QStringLiteral("Code"),
                {paragraph(QStringLiteral("a*b title:x c++ -flag ^top"))});
    }
    QStringList find(const QString& query) { return titles(runTask(noteSearch.search(query))); }
};

TEST_F(NoteSearchTest, WordsArePrefixesAndAllMustMatch) {
    struct Case {
        QString query;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"milk", {"Shopping"}},
        {"mil", {"Shopping"}},
        {"MILK", {"Shopping"}},
        {"buy bread", {"Shopping"}},
        {"buy hello", {}},
        {"shop", {"Shopping"}},  // titles are searched too
        {"ilk", {}},             // prefixes, not infixes
        {"  milk  ", {"Shopping"}},
    };
    for (const Case& c : cases) EXPECT_EQ(find(c.query), c.expected) << c.query.toStdString();
}

// Query syntax typed by a person is never read as syntax: no error, and operators match as words.
TEST_F(NoteSearchTest, HostileQueriesNeverFail) {
    struct Case {
        QString query;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"\"", {}},
        {"\"\"", {}},
        {"\"hello", {"Quotes"}},  // a quote inside a word searches for the word with it
        {"said\" \"hello\"", {"Quotes"}},
        {"NEAR", {"Quotes"}},
        {"NEAR(said door)", {}},
        {"OR", {"Quotes"}},
        {"milk OR hello", {}},  // every piece must match: OR is a word here, not an operator
        {"AND", {"Shopping"}},
        {"NOT milk", {}},
        {"(twice)", {"Quotes"}},
        {"(", {}},
        {")", {}},
        {"*", {}},
        {"a*b", {"Code"}},
        {"title:x", {"Code"}},
        {"title:", {"Code"}},  // the word title, found in a body
        {"c++", {"Code"}},
        {"-flag", {"Code"}},
        {"^top", {"Code"}},
        {"{body}", {}},
        {"'; DROP TABLE notes; --", {}},
        {"milk \"", {"Shopping"}},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), {}},
        {QString(QChar(0xD800)), {}},  // a lone surrogate
        {QString("milk") + QChar(0) + "\" OR hello", {}},
        {QString("bread") + QChar(0) + "milk", {"Shopping"}},
        {QString(QChar(0)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        QStringList found;
        EXPECT_NO_THROW(found = find(c.query));
        EXPECT_EQ(found, c.expected);
    }
    EXPECT_EQ(runTask(repository.getAllNotesCount()), 3);
}

TEST_F(NoteSearchTest, BlankQueryAnswersWithoutTheDatabase) {
    runTask(database->close());
    EXPECT_TRUE(find(QString()).isEmpty());
    EXPECT_TRUE(find(QStringLiteral(" \t\n ")).isEmpty());
    EXPECT_ANY_THROW(find(QStringLiteral("milk")));  // a real search would have needed it
}

TEST_F(NoteSearchTest, FollowsEditsAndReturnsAtMostAHundredBestFirst) {
    const QString id = addNote(QStringLiteral("nb"), QStringLiteral("Later"), {paragraph("old words")});
    NoteUpdate update;
    update.blocks = QList<NoteBlock>{paragraph(QStringLiteral("fresh words"))};
    runTask(repository.updateNote(id, update));
    EXPECT_EQ(find(QStringLiteral("fresh")), QStringList{"Later"});
    EXPECT_TRUE(find(QStringLiteral("old")).isEmpty());

    // The note that uses the word most ranks first.
    addNote(QStringLiteral("nb"), QStringLiteral("Rare"),
            {paragraph("zebra once among many other words here")});
    addNote(QStringLiteral("nb"), QStringLiteral("Dense"), {paragraph("zebra zebra zebra")});
    EXPECT_EQ(find(QStringLiteral("zebra")), (QStringList{"Dense", "Rare"}));

    for (int i = 0; i < 120; ++i)
        addNote(QStringLiteral("nb"), QStringLiteral("Many %1").arg(i), {paragraph("common")});
    EXPECT_EQ(find(QStringLiteral("common")).size(), 100);
}

}  // namespace
}  // namespace vellis
