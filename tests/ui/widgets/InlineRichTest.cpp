#include "ui/theme/Theme.h"
#include "ui/widgets/InlineRich.h"
#include "ui/widgets/InlineRunLook.h"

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
        return accepts;
    }
    QList<QUrl> opened;
    bool accepts = true;
};

// A paragraph in the body style, 400 wide, shown inside a window.
struct Paragraph {
    explicit Paragraph(const QString& text)
        : opener(std::make_shared<RecordingOpener>()),
          view(text, Theme::instance().current().type.body, Theme::instance().current().colors.ink, opener,
               &window) {
        view.resize(400, view.heightForWidth(400));
        window.resize(420, 200);
        window.show();
        testing::processEvents();
    }
    // A point on the first characters of the first line.
    QPoint start() const { return QPoint(3, int(view.heightForWidth(400) / 2)); }

    std::shared_ptr<RecordingOpener> opener;
    QWidget window;
    InlineRich view;
};

TEST(InlineRich, TappingALinkOpensItsAddressOnce) {
    Paragraph paragraph("[open](https://a.io/x) and words");
    QTest::mouseClick(&paragraph.view, Qt::LeftButton, {}, paragraph.start());
    EXPECT_EQ(paragraph.opener->opened, QList<QUrl>{QUrl("https://a.io/x")});
}

TEST(InlineRich, TappingPlainTextOrLeavingTheLinkOpensNothing) {
    Paragraph plainFirst("plain words then [open](https://a.io)");
    QTest::mouseClick(&plainFirst.view, Qt::LeftButton, {}, plainFirst.start());
    EXPECT_TRUE(plainFirst.opener->opened.isEmpty());

    Paragraph linkFirst("[open](https://a.io) then plain words that run on");
    QTest::mousePress(&linkFirst.view, Qt::LeftButton, {}, linkFirst.start());
    QTest::mouseRelease(&linkFirst.view, Qt::LeftButton, {}, QPoint(390, linkFirst.start().y()));
    EXPECT_TRUE(linkFirst.opener->opened.isEmpty());
}

TEST(InlineRich, PointingHandOnlyOverLinks) {
    Paragraph paragraph("www.a.io and more plain words after it");
    QTest::mouseMove(&paragraph.view, paragraph.start());
    EXPECT_EQ(paragraph.view.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&paragraph.view, QPoint(395, paragraph.start().y()));
    EXPECT_FALSE(paragraph.view.testAttribute(Qt::WA_SetCursor));
}

TEST(InlineRich, MarkupLikeTextIsShownAsWritten) {
    Paragraph paragraph("<b>not bold</b> &amp; [<i>x</i>](https://a.io/\"><script>)");
    EXPECT_EQ(paragraph.view.accessibleName(), "<b>not bold</b> &amp; <i>x</i>");
    ASSERT_EQ(paragraph.view.runs().size(), 2);
    EXPECT_EQ(paragraph.view.runs()[1].link, "https://a.io/\"><script>");
}

TEST(InlineRich, AHardLineBreakStartsANewLine) {
    Paragraph one("first line");
    Paragraph two("first line\nsecond line");
    EXPECT_EQ(two.view.heightForWidth(400), 2 * one.view.heightForWidth(400));
}

TEST(InlineRich, NewTextDropsThePreviousLinks) {
    Paragraph paragraph("[open](https://a.io) words");
    paragraph.view.setText("plain words now");
    QTest::mouseClick(&paragraph.view, Qt::LeftButton, {}, paragraph.start());
    EXPECT_TRUE(paragraph.opener->opened.isEmpty());
    EXPECT_FALSE(paragraph.view.linkAt(paragraph.start()));
}

TEST(OpenInlineLink, OpensWhatParsesAndIgnoresFailures) {
    RecordingOpener opener;
    openInlineLink("https://www.Example.com", opener);
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl("https://www.Example.com")});

    opener.opened.clear();
    openInlineLink("http://[::1", opener);
    EXPECT_TRUE(opener.opened.isEmpty());

    opener.accepts = false;
    openInlineLink("https://a.io", opener);
    EXPECT_EQ(opener.opened.size(), 1);
}

TEST(InlineRunLook, CodeInsideALinkIsInkOnSoftAccentAndStillUnderlined) {
    const VellisColors& colors = VellisColors::light();
    const TextStyle body = VellisType::standard().body;
    const RunLook look = inlineRunLook({"cmd", {true, false, true}, "https://a.io"}, body, colors.muted,
                                       colors, VellisType::standard().mono.family);
    EXPECT_EQ(look.style.family, VellisType::standard().mono.family);
    EXPECT_DOUBLE_EQ(look.style.size, body.size * 0.88);
    EXPECT_EQ(look.style.weight, 700);
    EXPECT_EQ(look.color, colors.ink);
    EXPECT_EQ(look.background, colors.accentSoft);
    EXPECT_TRUE(look.underline);
    EXPECT_EQ(look.underlineColor, withAlpha(colors.accent, 0.6));

    const RunLook link =
        inlineRunLook({"a", {false, true, false}, "https://a.io"}, body, colors.muted, colors, "");
    EXPECT_EQ(link.color, colors.accent);
    EXPECT_TRUE(link.style.italic);
    EXPECT_FALSE(link.background.isValid());
}

}  // namespace
}  // namespace vellis
