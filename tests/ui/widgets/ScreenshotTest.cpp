#include "core/text/CodeHighlighting.h"
#include "core/text/highlight/SyntaxHighlighter.h"
#include "features/capture/CaptureTexts.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/BootSplash.h"
#include "ui/widgets/CodeText.h"
#include "ui/widgets/Dialogs.h"
#include "ui/widgets/InlineRich.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/SheetMenu.h"
#include "ui/widgets/SideFlyout.h"
#include "ui/widgets/Spinner.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/VellisHost.h"
#include "ui/widgets/VellisSearchField.h"
#include "ui/widgets/VellisSegmented.h"

#include "ManualClock.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdio>

namespace vellis {
namespace {

// A page to put the components over, painted with the theme like the real pages.
class SamplePage : public QWidget {
public:
    SamplePage() {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(48, 40, 48, 40);
        column->setSpacing(16);
        const VellisTheme theme = Theme::of(this);
        column->addWidget(
            new PlainTextBlock("Morning walk notes", theme.type.display, theme.colors.ink, this));
        column->addWidget(new PlainTextBlock(
            "The path along the river was quiet today. Two herons, a cyclist, and the smell of cut grass — "
            "enough to think through the week’s plan without hurry…",
            theme.type.body, theme.colors.ink, this));
        column->addWidget(new VellisSearchField("Search notes", [] {}, this));
        column->addWidget(
            new VellisSegmented({{"Prose", "Outline", "Transcript"}, {}, false, 1, {}, true, {}}, this), 0,
            Qt::AlignLeft);
        menuAnchor = new QPushButton("More", this);
        column->addWidget(menuAnchor, 0, Qt::AlignLeft);
        column->addStretch(1);
    }
    QPushButton* menuAnchor;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::of(this).colors.paper); }
};

// Links on the sample pages open nothing.
class IgnoringOpener : public UrlOpener {
public:
    bool open(const QUrl&) override { return false; }
};

// A highlighted code block roughly as a note shows it: the language over the code on a surface.
class CodeBox : public QWidget {
public:
    CodeBox(const QString& language, const QString& code, QWidget* parent) : QWidget(parent) {
        const VellisTheme theme = Theme::of(this);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 10, 14, 14);
        column->setSpacing(6);
        if (!language.isEmpty())
            column->addWidget(new PlainTextBlock(language, theme.type.mono, theme.colors.muted, this));
        TextStyle codeStyle = theme.type.mono.withSize(13).withLineHeight(1.5);
        codeStyle.letterSpacing = 0;
        auto* text = new CodeText(code, codeStyle, theme.colors.ink, this);
        if (const auto nodes = highlightNodes(code, language, SyntaxHighlighter()))
            text->setSpans(hlSpans(*nodes));
        column->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisColors colors = Theme::of(this).colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors.hairline, 1));
        painter.setBrush(colors.surface);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

// Note text with inline marks and code in three languages (one guessed), 700 wide.
class RichTextPage : public QWidget {
public:
    RichTextPage() {
        const auto opener = std::make_shared<IgnoringOpener>();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(32, 28, 32, 28);
        column->setSpacing(16);
        const VellisTheme theme = Theme::of(this);
        column->addWidget(new InlineRich(
            "Walked the **river path** before work, *slowly* for once. The route is saved as "
            "`river-loop.gpx`; the [trail map](https://example.com/trails) has the bridge closure, and "
            "www.example.org/weather said rain by noon. Two _herons_ near the weir&nbsp;again.",
            theme.type.body, theme.colors.ink, opener, this));
        column->addWidget(
            new InlineRich("Quote with a [**bold link** and `code`](https://example.com) inside.",
                           theme.type.body.asItalic(), theme.colors.muted, opener, this));
        column->addWidget(new CodeBox("python",
                                      "@cache\n"
                                      "def walk_length(route: list[Point]) -> float:\n"
                                      "    \"\"\"Metres along the route.\"\"\"\n"
                                      "    total = 0.0  # running sum\n"
                                      "    for a, b in zip(route, route[1:]):\n"
                                      "        total += distance(a, b)\n"
                                      "    return round(total, 1) if route else None",
                                      this));
        column->addWidget(new CodeBox("go",
                                      "func (n *Note) Title() string {\n"
                                      "\tif n == nil {\n"
                                      "\t\treturn \"Untitled\"\n"
                                      "\t}\n"
                                      "\treturn strings.TrimSpace(n.title) // first line\n"
                                      "}",
                                      this));
        column->addWidget(new CodeBox(QString(),
                                      "SELECT title, COUNT(*) AS words\n"
                                      "FROM notes WHERE created_at > '2024-01-01'\n"
                                      "GROUP BY notebook_id; -- no language given",
                                      this));
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::of(this).colors.paper); }
};

class ScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        VellisFonts::registerBundledFonts();
        std::printf("Screenshots: %s\n", qPrintable(testing::screenshotFolder()));
    }

    void open(Brightness brightness, QSize size = QSize(900, 640)) {
        Theme::instance().setBrightness(brightness, false);
        page = std::make_unique<SamplePage>();
        page->resize(size);
        page->show();
        VellisHost::registerWindow(page.get(), clock);
        testing::processEvents();
    }
    void TearDown() override {
        for (auto* overlay : ModalOverlay::openOverlays(page.get())) overlay->finish();
        VellisHost::unregisterWindow(page.get());
        page.reset();
        Theme::instance().setBrightness(Brightness::Light, false);
    }

    // Lets entrance animations (real time) settle, then saves the window.
    void save(const QString& name, Brightness brightness) {
        QTest::qWait(450);
        const QString file =
            QDir(testing::screenshotFolder())
                .filePath(QString("%1-%2.png").arg(name, brightness == Brightness::Dark ? "dark" : "light"));
        const QImage image = page->grab().toImage();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(file)) << file.toStdString();
    }

    testing::ManualClock clock;
    std::unique_ptr<SamplePage> page;
};

const Brightness kBoth[] = {Brightness::Light, Brightness::Dark};

TEST_F(ScreenshotTest, Toast) {
    for (Brightness b : kBoth) {
        open(b);
        showVellisToast("Note moved to the trash.", ToastAction{"Undo", [] {}});
        save("toast", b);
        hideVellisToast();
        clock.advance(1000);
        showVellisToast("Downloading the speech model…", std::nullopt, 300'000,
                        [](QWidget* parent) { return new Spinner(18, 2, parent); });
        save("toast-leading", b);
        TearDown();
    }
}

TEST_F(ScreenshotTest, Dialogs) {
    for (Brightness b : kBoth) {
        open(b);
        auto confirm =
            showConfirmDialog(nullptr, "Delete this note?",
                              "It moves to the trash, where you can restore it for 30 days.", "Delete");
        save("dialog-confirm", b);
        ModalOverlay::openOverlays(page.get()).last()->finish();
        testing::runTask(std::move(confirm));

        auto info = showInfoDialog(nullptr, "Export finished", "Your notes were written to “Vellis Export”.");
        save("dialog-info", b);
        ModalOverlay::openOverlays(page.get()).last()->finish();
        testing::runTask(std::move(info));

        auto name = showNameDialog(nullptr, "Notebook name", "Rename notebook", "Rename", "Field notes");
        save("dialog-name", b);
        ModalOverlay::openOverlays(page.get()).last()->finish();
        testing::runTask(std::move(name));

        auto empty = showNameDialog(nullptr, "Notebook name", "New notebook");
        save("dialog-name-empty", b);
        ModalOverlay::openOverlays(page.get()).last()->finish();
        testing::runTask(std::move(empty));
        TearDown();
    }
}

// The longest messages of the shared confirmation dialog, in the wide and the smallest usual window.
TEST_F(ScreenshotTest, CloudProcessingDialogs) {
    const struct {
        const char* name;
        const QString& title;
        const QString& message;
        const QString& confirm;
    } dialogs[] = {
        {"dialog-cloud-consent", capturetexts::cloudConsentTitle, capturetexts::cloudConsentMessage,
         capturetexts::cloudConsentConfirm},
        {"dialog-cloud-offer", capturetexts::cloudOfferTitle, capturetexts::cloudOfferMessage,
         capturetexts::cloudOfferConfirm},
    };
    for (const QSize size : {QSize(1400, 900), QSize(1024, 768)}) {
        for (Brightness b : kBoth) {
            for (const auto& dialog : dialogs) {
                open(b, size);
                auto task = showConfirmDialog(nullptr, dialog.title, dialog.message, dialog.confirm,
                                              kittexts::cancel, false);
                save(QString("%1-%2x%3").arg(dialog.name).arg(size.width()).arg(size.height()), b);
                ModalOverlay::openOverlays(page.get()).last()->finish();
                testing::runTask(std::move(task));
                TearDown();
            }
        }
    }
}

TEST_F(ScreenshotTest, SheetMenuAndSideFlyout) {
    for (Brightness b : kBoth) {
        open(b);
        auto menu = showSheetMenu(page->menuAnchor,
                                  {
                                      {VellisIcons::pen(), "Rename", {}},
                                      {VellisIcons::move(), "Move to…", {}},
                                      {VellisIcons::pin(), "Pinned", {}, false, true},
                                      {VellisIcons::sort(), "Sort", {}, false, true, VellisIcons::check()},
                                      {VellisIcons::trash(), "Delete", {}, true},
                                  });
        save("sheet-menu", b);
        ModalOverlay::openOverlays(page.get()).last()->finish();
        testing::runTask(std::move(menu));

        auto flyout = showSideFlyout(
            nullptr,
            [] {
                const VellisTheme theme = Theme::instance().current();
                return new PlainTextBlock("Recorded 4 min 12 s · 612 words", theme.type.body,
                                          theme.colors.ink);
            },
            "CAPTURE STATS");
        save("side-flyout", b);
        ModalOverlay::openOverlays(page.get()).last()->finish();
        testing::runTask(std::move(flyout));
        TearDown();
    }
}

TEST_F(ScreenshotTest, InlineMarksAndHighlightedCodeAt700) {
    for (Brightness b : kBoth) {
        Theme::instance().setBrightness(b, false);
        RichTextPage rich;
        rich.resize(700, 820);
        rich.show();
        testing::processEvents();
        const QString name =
            QString("inline-marks-and-code-%1.png").arg(b == Brightness::Dark ? "dark" : "light");
        const QString file = QDir(testing::screenshotFolder()).filePath(name);
        ASSERT_TRUE(rich.grab().save(file)) << file.toStdString();
    }
    Theme::instance().setBrightness(Brightness::Light, false);
}

// Whether some pixel of `area` in `image` lies within `tolerance` of `color` in every channel.
bool showsColourIn(const QImage& image, const QRect& area, const QColor& color, int tolerance) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor px = image.pixelColor(x, y);
            if (std::abs(px.red() - color.red()) <= tolerance &&
                std::abs(px.green() - color.green()) <= tolerance &&
                std::abs(px.blue() - color.blue()) <= tolerance)
                return true;
        }
    return false;
}

TEST_F(ScreenshotTest, BootSplashIsDarkInBothThemesWithItsArtworkInTheMiddle) {
    const VellisColors& dark = VellisColors::dark();
    for (Brightness b : kBoth) {
        SCOPED_TRACE(b == Brightness::Dark ? "dark" : "light");
        open(b);
        auto* splash = new BootSplash(page.get(), clock);
        save("boot-splash", b);
        const QImage picture = page->grab().toImage();
        const QRect artwork(QPoint(0, 0), QSize(BootSplash::kImageSize, BootSplash::kImageSize));
        const QRect middle = artwork.translated(picture.rect().center() - artwork.center());
        // The artwork's accent bars in the middle, nothing of it outside; the grain only tints the page.
        EXPECT_TRUE(showsColourIn(picture, middle, dark.accent, 24));
        EXPECT_FALSE(showsColourIn(picture, QRect(0, 0, middle.left(), picture.height()), dark.accent, 24));
        EXPECT_TRUE(showsColourIn(picture, QRect(0, 0, 40, 40), dark.paper, 4));
        delete splash;
        TearDown();
    }
}

// The window icon at every size it is drawn in, beside a title bar as a desktop shows it.
TEST_F(ScreenshotTest, WindowIconInBothThemes) {
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (Brightness b : kBoth) {
        const VellisTheme theme = buildVellisTheme(b);
        QImage sheet(QSize(720, 340), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(theme.colors.paper);
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme.colors.hairline, 1));
        painter.setBrush(theme.colors.surface);
        painter.drawRoundedRect(QRectF(24.5, 24.5, 360, 36), 8, 8);
        painter.drawPixmap(36, 32, icon.pixmap(20, 20));
        painter.setPen(theme.colors.ink);
        painter.setFont(theme.type.ui.font());
        painter.drawText(QRectF(64, 24, 300, 36), Qt::AlignVCenter, QStringLiteral("Vellis"));
        int x = 24;
        for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
            const QPixmap pixmap = icon.pixmap(side, side);
            EXPECT_EQ(pixmap.size(), QSize(side, side));
            painter.drawPixmap(x, 316 - side, pixmap);
            x += side + 16;
        }
        painter.end();
        const QString file =
            QDir(testing::screenshotFolder())
                .filePath(QString("window-icon-%1.png").arg(b == Brightness::Dark ? "dark" : "light"));
        ASSERT_TRUE(sheet.save(file)) << file.toStdString();
    }
}

}  // namespace
}  // namespace vellis
