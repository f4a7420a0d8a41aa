#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/dropcap/DropCapRich.h"

#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// Records what would have been opened; never starts a browser.
class RecordingOpener : public UrlOpener {
public:
    bool open(const QUrl& url) override {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

const QString kWords =
    "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
    "seventeen eighteen nineteen twenty twenty-one twenty-two twenty-three twenty-four twenty-five";

// A rich drop-cap paragraph in the body style, 400 wide, shown inside a window.
struct RichParagraph {
    explicit RichParagraph(const QString& markup)
        : opener(std::make_shared<RecordingOpener>()),
          view(markup, Theme::instance().current().type.body, Theme::instance().current().colors.ink, opener,
               &window) {
        window.resize(420, 600);
        view.resize(400, view.heightForWidth(400));
        window.show();
        testing::processEvents();
    }
    double spacing() const { return Theme::instance().current().type.body.lineSpacing(); }
    const DropCapGeometry& geometry() const { return view.geometryNow(); }
    // Points on the first characters of the beside lines and of the first below line.
    QPoint beside(int line) const {
        return QPoint(int(geometry().capWidth + kDropCapGap) + 3, int((line + 0.5) * spacing()));
    }
    QPoint below() const { return QPoint(3, int(geometry().besideHeight + 0.5 * spacing())); }
    void click(QPoint point) { QTest::mouseClick(&view, Qt::LeftButton, {}, point); }

    std::shared_ptr<RecordingOpener> opener;
    QWidget window;
    DropCapRich view;
};

class DropCapTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { VellisFonts::registerBundledFonts(); }
};

TEST_F(DropCapTextTest, AParagraphOpeningWithALinkGetsACapThatDoesNotReact) {
    RichParagraph paragraph("[Link words that run across " + kWords + "](https://a.io/x) and after");
    ASSERT_TRUE(paragraph.geometry().hasCap);
    EXPECT_EQ(paragraph.geometry().cap, "L");
    for (QPoint point : {paragraph.beside(0), paragraph.beside(1), paragraph.below(), QPoint(5, 5)}) {
        EXPECT_FALSE(paragraph.view.reactsAt(point));
        paragraph.click(point);
    }
    EXPECT_TRUE(paragraph.opener->opened.isEmpty());
}

TEST_F(DropCapTextTest, ALinkStartingBesideTheCapReactsOnlyBesideIt) {
    // The hard break puts the link at the start of the second line, and its label is longer than
    // a line, so the split falls inside it whatever the font.
    RichParagraph paragraph("Ab\n[" + kWords + "](https://a.io/x) and after");
    const DropCapGeometry& geometry = paragraph.geometry();
    ASSERT_TRUE(geometry.hasCap);
    const qsizetype linkStart = 3;
    const qsizetype linkEnd = linkStart + kWords.size();
    ASSERT_GT(geometry.besideEnd, linkStart);
    ASSERT_LT(geometry.belowStart, linkEnd);

    EXPECT_TRUE(paragraph.view.reactsAt(paragraph.beside(1)));
    EXPECT_FALSE(paragraph.view.reactsAt(paragraph.below()));
    paragraph.click(paragraph.below());
    EXPECT_TRUE(paragraph.opener->opened.isEmpty());
    paragraph.click(paragraph.beside(1));
    EXPECT_EQ(paragraph.opener->opened, QList<QUrl>{QUrl("https://a.io/x")});

    QTest::mouseMove(&paragraph.view, paragraph.beside(1));
    EXPECT_EQ(paragraph.view.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&paragraph.view, paragraph.below());
    EXPECT_FALSE(paragraph.view.testAttribute(Qt::WA_SetCursor));
}

TEST_F(DropCapTextTest, WithoutACapEveryLinkReactsWhole) {
    RichParagraph paragraph("[Hi](https://a.io/short)");
    ASSERT_FALSE(paragraph.geometry().hasCap);
    paragraph.click(QPoint(3, int(paragraph.spacing() / 2)));
    EXPECT_EQ(paragraph.opener->opened, QList<QUrl>{QUrl("https://a.io/short")});
}

TEST_F(DropCapTextTest, MeasuresAgainWhenTheWidthChanges) {
    QWidget window;
    DropCapText view(kWords + " " + kWords, Theme::instance().current().type.body,
                     Theme::instance().current().colors.ink, &window);
    view.resize(600, view.heightForWidth(600));
    window.resize(700, 600);
    window.show();
    testing::processEvents();
    const DropCapGeometry wide = view.geometryNow();
    ASSERT_TRUE(wide.hasCap);
    EXPECT_EQ(view.height(), view.heightForWidth(600));

    view.resize(300, view.heightForWidth(300));
    const DropCapGeometry narrow = view.geometryNow();
    ASSERT_TRUE(narrow.hasCap);
    EXPECT_LT(narrow.sideWidth, wide.sideWidth);
    EXPECT_LT(narrow.besideEnd, wide.besideEnd);
    EXPECT_GT(view.heightForWidth(300), view.heightForWidth(600));
}

TEST_F(DropCapTextTest, AnEmptyParagraphTakesNoSpace) {
    DropCapText view("", Theme::instance().current().type.body, Qt::black);
    EXPECT_EQ(view.heightForWidth(600), 0);
    EXPECT_EQ(view.heightForWidth(0), 0);
    EXPECT_EQ(view.sizeHint().height(), 0);
}

TEST_F(DropCapTextTest, RichSpansKeepTheirLooksAndMarkupStaysText) {
    const VellisTheme theme = Theme::instance().current();
    const auto opener = std::make_shared<RecordingOpener>();
    const QList<DropCapSpan> spans = inlineDropCapSpans("**Bold** and `code` [<b>x</b>](https://a.io)",
                                                        theme.type.body, theme.colors.ink, theme, opener);
    ASSERT_EQ(spans.size(), 5);
    EXPECT_EQ(spans[0].look.style.weight, 700);
    EXPECT_EQ(spans[2].look.background, theme.colors.accentSoft);
    EXPECT_EQ(spans[4].text, "<b>x</b>");
    ASSERT_TRUE(spans[4].onTap);
    EXPECT_FALSE(spans[0].onTap);
    spans[4].onTap();
    EXPECT_EQ(opener->opened, QList<QUrl>{QUrl("https://a.io")});
}

}  // namespace
}  // namespace vellis
