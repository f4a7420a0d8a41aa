/*
 * Tests the geometry of a drop cap without any widget: how a paragraph is split into the cap, the
 * text beside it and the text below it, and where each goes. computeDropCap takes a paragraph, a
 * column width and a text scale and returns the pieces with their offsets into the text. The tests
 * check that the pieces rejoin to the original, that odd widths and characters are handled, and
 * that slicing styled spans keeps tap handlers in the right piece.
 */
#include "ui/theme/VellisFonts.h"
#include "ui/theme/VellisType.h"
#include "ui/widgets/dropcap/DropCapLayout.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

const QString kLong =
    "The path along the river was quiet today. Two herons stood in the shallows, a cyclist rang "
    "her bell twice, and the smell of cut grass hung over the meadow long after the mowers had gone "
    "home. It was enough to think the week through without hurry, one errand at a time, and to come "
    "back with a plan that fits on a single page.";

DropCapParagraph plainBody(const QString& text) {
    return DropCapParagraph::plain(text, VellisType::standard().body, Qt::black);
}

// An empty string counts as all space, so a split with nothing between its two parts passes.
bool isAllSpace(const QString& text) {
    for (QChar c : text)
        if (!c.isSpace()) return false;
    return true;
}

class DropCapLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { VellisFonts::registerBundledFonts(); }
};

TEST_F(DropCapLayoutTest, CapStyleIsTwoLinesHighAtWeight500) {
    const TextStyle cap = dropCapStyle(VellisType::standard().body);
    // Compared within a tolerance because the size is a computed double; the weight is a whole
    // number and must match exactly.
    EXPECT_NEAR(cap.size, 61.05, 1e-9);
    EXPECT_EQ(cap.weight, 500);
    EXPECT_DOUBLE_EQ(cap.lineHeight, 1.0);
    EXPECT_EQ(cap.family, VellisType::standard().body.family);
}

// Texts and widths are chosen so no case hinges on one font's glyph widths: hard line breaks fix
// the line count where a case needs an exact one.
TEST_F(DropCapLayoutTest, WhatEachParagraphShows) {
    // A cap needs more than one line of text and a usable width. "Hello" fits on one line and gets
    // none, and the same long text loses its cap at widths of 0.5, 0 and 1e12 but keeps it at 20.
    // None of the cases without a cap counts as empty except the empty text.
    const struct {
        const char* name;
        QString text;
        double width;
        bool isEmpty;
        bool hasCap;
        bool hasBelow;
    } cases[] = {
        {"empty", "", 600, true, false, false},
        {"rest on one line", "Hello", 600, false, false, false},
        {"exactly two lines", QString("Ab") + QChar('\n') + "cd", 600, false, true, false},
        {"long paragraph", kLong, 600, false, true, true},
        {"long paragraph at the widest column", kLong, 1040, false, true, true},
        {"narrower than the cap and its gap", kLong, 20, false, true, true},
        {"width below 1", kLong, 0.5, false, false, false},
        {"width 0", kLong, 0, false, false, false},
        {"huge width", kLong, 1e12, false, false, false},
        {"one enormous word", QString(4000, QLatin1Char('m')), 600, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DropCapParagraph paragraph = plainBody(c.text);
        const DropCapGeometry geometry = computeDropCap(paragraph, c.width, 1.0);
        EXPECT_EQ(geometry.isEmpty, c.isEmpty);
        EXPECT_EQ(geometry.hasCap, c.hasCap);
        // Bounds the work of finding the split: even a single word of 4000 letters may not take
        // more layouts than this.
        EXPECT_LE(geometry.layouts, 15);
        // Without a cap there is no split, so the pieces below have nothing to be compared with.
        if (!geometry.hasCap) continue;
        EXPECT_EQ(!geometry.below.isEmpty(), c.hasBelow);
        // Nothing is lost: cap, beside, the white space at the split and below rejoin to the text.
        const QString text = paragraph.text();
        EXPECT_EQ(geometry.cap, text.left(1));
        // besideEnd counts from the start of the whole text, so the cap's one character is taken
        // off the length. In "Ab", newline, "cd" it is 5, and the text beside is the 4 characters
        // after the "A".
        EXPECT_EQ(geometry.beside, text.mid(1, geometry.besideEnd - 1));
        EXPECT_EQ(geometry.below, text.mid(geometry.belowStart));
        // The two offsets may differ, since white space at the split belongs to neither piece;
        // they must never cross, or text would be shown twice.
        EXPECT_LE(geometry.besideEnd, geometry.belowStart);
        EXPECT_TRUE(isAllSpace(text.mid(geometry.besideEnd, geometry.belowStart - geometry.besideEnd)));
        EXPECT_FALSE(geometry.below.startsWith(QLatin1Char(' ')));
    }
}

// The hard break stays in the text beside the cap, which is then two lines high, and nothing is
// left for below.
TEST_F(DropCapLayoutTest, ExactlyTwoLinesStayBesideTheCap) {
    const QString text = QString("Ab") + QChar('\n') + "cd";
    const DropCapGeometry geometry = computeDropCap(plainBody(text), 600, 1.0);
    ASSERT_TRUE(geometry.hasCap);
    EXPECT_EQ(geometry.beside, text.mid(1));
    EXPECT_TRUE(geometry.below.isEmpty());
    EXPECT_DOUBLE_EQ(geometry.besideHeight, 2 * VellisType::standard().body.lineSpacing());
}

TEST_F(DropCapLayoutTest, ALongParagraphSetsTwoLinesBesideBrokenAtAWord) {
    for (double width : {600.0, 1040.0}) {
        SCOPED_TRACE(width);
        const DropCapGeometry geometry = computeDropCap(plainBody(kLong), width, 1.0);
        ASSERT_TRUE(geometry.hasCap);
        EXPECT_DOUBLE_EQ(geometry.besideHeight, 2 * VellisType::standard().body.lineSpacing());
        // The split falls on the space after a whole word. That space is dropped, so the text
        // beside ends with the word itself.
        EXPECT_EQ(kLong[geometry.besideEnd], QLatin1Char(' '));
        EXPECT_FALSE(geometry.beside.endsWith(QLatin1Char(' ')));
        EXPECT_DOUBLE_EQ(geometry.sideWidth, width - geometry.capWidth - kDropCapGap);
        // The cap, the rest, one fit test and the beside text.
        EXPECT_EQ(geometry.layouts, 4);
    }
}

// 20 less the cap and its gap would be negative here, and the side width stops at 1. The first
// check makes sure the column really is that narrow.
TEST_F(DropCapLayoutTest, ANarrowColumnGivesTheSideTextWidth1) {
    const DropCapGeometry geometry = computeDropCap(plainBody(kLong), 20, 1.0);
    ASSERT_GT(geometry.capWidth + kDropCapGap, 20);
    EXPECT_DOUBLE_EQ(geometry.sideWidth, 1);
}

// Both samples are one character to a reader but two UTF-16 units: a surrogate pair, and an "e"
// with a combining accent. Taking a single unit would cut them in half, so the text beside must
// begin exactly where kLong begins.
TEST_F(DropCapLayoutTest, TheCapIsTheFirstWholeCharacter) {
    const QString face = QString::fromUtf8("\U0001F600");
    const QString accented = QString("e") + QChar(0x0301);
    for (const QString& first : {face, accented}) {
        const DropCapGeometry geometry = computeDropCap(plainBody(first + kLong), 600, 1.0);
        ASSERT_TRUE(geometry.hasCap);
        EXPECT_EQ(geometry.cap, first);
        EXPECT_TRUE(kLong.startsWith(geometry.beside));
    }
}

TEST_F(DropCapLayoutTest, TheCapStandsAboveTheSecondBaselineByTheTextScale) {
    const double size = VellisType::standard().body.size;
    for (double scale : {1.0, 1.3}) {
        SCOPED_TRACE(scale);
        const DropCapGeometry geometry = computeDropCap(plainBody(kLong), 600, scale);
        ASSERT_TRUE(geometry.hasCap);
        const double spacing = VellisType::standard().body.lineSpacing(scale);
        // The cap's baseline is 0.18 of the scaled font size above the second line's baseline,
        // which lies in the second line box.
        const double capBaseline = geometry.capTop + geometry.capAscent;
        const double secondBaseline = capBaseline + 0.18 * size * scale;
        EXPECT_GT(secondBaseline, spacing);
        EXPECT_LT(secondBaseline, 2 * spacing);
    }
}

// The spans join to "Link plain second", with borders at 4 and 11, and a slice runs from its first
// offset up to but not including its last. Cutting at 13 gives "se", which keeps the handler, and
// "cond", which does not, so a link split across two pieces still has one handler. A slice from 1
// starts inside "Link" and loses that handler too.
TEST_F(DropCapLayoutTest, SlicingKeepsAHandlerOnlyWhereAPieceStartsItsSpan) {
    int taps = 0;
    const RunLook look{VellisType::standard().body, Qt::black, {}, false, {}};
    const QList<DropCapSpan> spans{
        {"Link", look, [&] { ++taps; }}, {" plain ", look, {}}, {"second", look, [&] { ++taps; }}};
    const struct {
        qsizetype from, to;
        // When false, handlers are dropped from every piece, even one that starts its span.
        bool withHandlers;
        QStringList texts;
        QList<bool> reacts;
    } cases[] = {
        {1, 17, true, {"ink", " plain ", "second"}, {false, false, true}},
        {0, 13, true, {"Link", " plain ", "se"}, {true, false, true}},
        {13, 17, true, {"cond"}, {false}},
        {0, 17, false, {"Link", " plain ", "second"}, {false, false, false}},
        {5, 5, true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
        const QList<DropCapSpan> pieces = sliceSpans(spans, c.from, c.to, c.withHandlers);
        QStringList texts;
        QList<bool> reacts;
        for (const DropCapSpan& piece : pieces) {
            texts << piece.text;
            // Tests only whether a handler is present; none is called here.
            reacts << bool(piece.onTap);
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(reacts, c.reacts);
    }
}

// Each space becomes a tab and a space, so the split meets both. The plain form trims the two of
// them, while the rich form removes the space and leaves the tab at the end of the text beside the
// cap.
TEST_F(DropCapLayoutTest, TheRichFormTrimsOnlySpacesAtTheSplit) {
    const RunLook look{VellisType::standard().body, Qt::black, {}, false, {}};
    QString text = kLong;
    text.replace(QLatin1Char(' '), QStringLiteral("\t "));
    // One span with the body's look, so that both forms lay out the same text and differ only in
    // how they trim.
    const DropCapGeometry rich =
        computeDropCap(DropCapParagraph::rich(look.style, look.color, {{text, look, {}}}), 600, 1.0);
    const DropCapGeometry plain = computeDropCap(plainBody(text), 600, 1.0);
    ASSERT_TRUE(rich.hasCap);
    ASSERT_TRUE(plain.hasCap);
    EXPECT_TRUE(rich.beside.endsWith(QLatin1Char('\t')));
    EXPECT_FALSE(plain.beside.endsWith(QLatin1Char('\t')));
}

}  // namespace
}  // namespace vellis
