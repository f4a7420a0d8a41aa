// The pure rules under the repository: previews, list times and the full-text query form.
#include "NoteStoreFixture.h"
#include "core/data/notes/FtsQuery.h"
#include "core/data/notes/IdRuns.h"
#include "core/data/notes/NoteDisplayTime.h"
#include "core/data/notes/NotePreview.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::block;
using testing::paragraph;

// The name is printed when a case fails, to tell which row of the table it was.
struct PreviewCase {
    const char* name;
    QList<NoteBlock> blocks;
    QString preview;
};

// A paragraph is preferred wherever it stands, and a heading supplies the text only when there is
// no paragraph. The limit counts UTF-16 units, as QString does.
TEST(NotePreview, FollowsTheFirstParagraphAndStripsMarkup) {
    // One unit over the limit: the result keeps 120 and adds the ellipsis, so it is 121 units long
    // again.
    const QString long121 = QString(121, QLatin1Char('a'));
    // 119 units, then an emoji (a surrogate pair) across the 120-unit cut.
    const QString emojiAcrossCut = QString(119, QLatin1Char('b')) + QStringLiteral("\U0001F600") + "tail";
    // In the emoji case the pair sits at indexes 119 and 120, so a plain cut at 120 would keep
    // half of it. The cut falls back to 119 units before the ellipsis.
    const std::vector<PreviewCase> cases = {
        {"task marker, bold and heading mark", {paragraph(QStringLiteral("[x] **Buy** #milk"))}, "Buy milk"},
        {"unticked task with a tab", {paragraph(QStringLiteral("[ ]\tcall Ann"))}, "call Ann"},
        {"marker only at the start", {paragraph(QStringLiteral("see [x] here"))}, "see [x] here"},
        {"quote and underscores", {paragraph(QStringLiteral("> _so_ it goes"))}, "so it goes"},
        {"first paragraph wins over an earlier heading",
         {block(NoteBlockType::heading, QStringLiteral("Head")), paragraph(QStringLiteral("Body"))},
         "Body"},
        {"only a heading", {block(NoteBlockType::heading, QStringLiteral("## Plan"))}, "Plan"},
        {"no blocks", {}, ""},
        {"exactly 120 kept whole",
         {paragraph(QString(120, QLatin1Char('a')))},
         QString(120, QLatin1Char('a'))},
        {"121 cut to 120 and an ellipsis", {paragraph(long121)}, QString(120, QLatin1Char('a')) + "\u2026"},
        {"a surrogate pair is never split",
         {paragraph(emojiAcrossCut)},
         QString(119, QLatin1Char('b')) + "\u2026"},
    };
    for (const PreviewCase& c : cases) {
        EXPECT_EQ(notePreview(c.blocks), c.preview) << c.name;
    }
}

// With no zone given, QDateTime takes these as local time, so created and now are read in the same
// zone.
QDateTime local(int year, int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The present is passed in, so the result does not hang on when the test runs.
TEST(NoteDisplayTime, ListTimeByElapsedTime) {
    const QDateTime now = local(2025, 3, 14, 18, 0);  // a Friday
    struct Case {
        QDateTime created;
        QString expected;
    };
    // Hours are rounded down: 12:59 to 18:00 is 5 h 1 min and gives "5h". The weekday gives way to
    // the date at exactly seven days, hence the pair at 18:01 and 18:00 on March 7.
    const std::vector<Case> cases = {
        {local(2025, 3, 14, 17, 30), "now"},
        {local(2025, 3, 14, 13, 0), "5h"},
        {local(2025, 3, 14, 12, 59), "5h"},
        {local(2025, 3, 13, 23, 0), "Thu"},  // under a day, but yesterday
        {local(2025, 3, 11, 18, 0), "Tue"},  // 3 days
        {local(2025, 3, 7, 18, 1), "Fri"},   // just under 7 days
        {local(2025, 3, 7, 18, 0), "Mar 7"},
        {local(2025, 3, 4, 9, 0), "Mar 4"},  // 10 days
        {local(2025, 3, 14, 20, 0), "now"},  // clock skew: created in the future
    };
    for (const Case& c : cases) {
        EXPECT_EQ(noteListTime(c.created, now), c.expected) << c.created.toString(Qt::ISODate).toStdString();
    }
    // The label takes no present time and leaves out the year, even for a date in an earlier one.
    EXPECT_EQ(noteDateLabel(local(2024, 12, 25, 8)), "Dec 25");
}

// The text is split at white space and NULs, quotes inside a piece are doubled, and each piece is
// wrapped in quotes with a star after it. FTS5 reads phrases side by side as an implicit AND, so
// all must match.
TEST(FtsQuery, EveryPieceIsAQuotedPrefixPhrase) {
    struct Case {
        QString query;
        std::optional<QString> expression;
    };
    // A lone quote becomes four quotes and a star: the opening one, the doubled one and the
    // closing one. Input without a piece gives nullopt rather than an empty expression, which FTS5
    // would reject.
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {" \t\n\u00a0 ", std::nullopt},
        {"milk", "\"milk\"*"},
        {"  buy   milk ", "\"buy\"* \"milk\"*"},
        {"say\"hi", "\"say\"\"hi\"*"},
        {"\"", "\"\"\"\"*"},
        {"a OR b", "\"a\"* \"OR\"* \"b\"*"},
        // FTS5 reads its query as C text: a NUL would end the phrase early and leave the rest as syntax.
        {QString("buy") + QChar(0) + "milk\"", "\"buy\"* \"milk\"\"\"*"},
        {QString(QChar(0)) + " " + QChar(0), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ftsMatchExpression(c.query), c.expression) << c.query.toStdString();
}

// 801 is two full runs and one left over, so both the cut and the remainder are covered: 0 to 399,
// 400 to 799, then 800 alone.
TEST(IdRuns, CutsLongListsIntoRunsOf400InOrder) {
    QStringList ids;
    for (int i = 0; i < 801; ++i) ids << QString::number(i);
    std::vector<QStringList> runs;
    forEachIdRun(ids, [&](const QStringList& run) { runs.push_back(run); });
    // This must stop the test on failure, since the lines below index into runs.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].size(), 400);
    EXPECT_EQ(runs[1].front(), "400");
    EXPECT_EQ(runs[2], QStringList{"800"});

    // An empty list never reaches the callback, not even as one empty run.
    runs.clear();
    forEachIdRun({}, [&](const QStringList& run) { runs.push_back(run); });
    EXPECT_TRUE(runs.empty());
}

}  // namespace
}  // namespace vellis
