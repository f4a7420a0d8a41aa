#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/dropcap/DropCapRich.h"

#include "TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// Links on the sample pages open nothing.
class IgnoringOpener : public UrlOpener {
public:
    bool open(const QUrl&) override { return false; }
};

// A reading column with a title, a drop-cap paragraph and the paragraph that follows it.
class ColumnPage : public QWidget {
public:
    ColumnPage(const std::function<QWidget*(QWidget*)>& makeParagraph) {
        const VellisTheme theme = Theme::of(this);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 32, 24, 32);
        column->setSpacing(16);
        column->addWidget(new PlainTextBlock("Morning walk", theme.type.display, theme.colors.ink, this));
        column->addWidget(makeParagraph(this));
        column->addWidget(new PlainTextBlock(
            "A second paragraph follows at full width, so the cap’s column and the body can be compared.",
            theme.type.body, theme.colors.ink, this));
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::of(this).colors.paper); }
};

const QString kProse =
    "The path along the river was quiet today. Two herons stood in the shallows, a cyclist rang her bell "
    "twice, and the smell of cut grass hung over the meadow long after the mowers had gone home. It was "
    "enough to think the week through without hurry, one errand at a time, and to come back with a plan "
    "that fits on a single page.";

const QString kRich =
    "Walked the **river path** before work, *slowly* for once, and wrote `route.gpx` down at the bridge; "
    "the [trail map of the whole valley, with the loop marked in red](https://example.com/map), and the "
    "rest of the morning went to the week’s plan.";

TEST(DropCapScreenshot, ProseRichAndNarrowColumnsInBothThemes) {
    VellisFonts::registerBundledFonts();
    const auto opener = std::make_shared<IgnoringOpener>();
    const struct {
        const char* name;
        int width;
        bool rich;
    } shots[] = {
        {"drop-cap-prose-600", 600 + 48, false},
        {"drop-cap-prose-1040", 1040 + 48, false},
        {"drop-cap-rich-600", 600 + 48, true},
        {"drop-cap-narrow", 80, false},
    };
    for (Brightness b : {Brightness::Light, Brightness::Dark}) {
        Theme::instance().setBrightness(b, false);
        for (const auto& shot : shots) {
            ColumnPage page([&](QWidget* parent) -> QWidget* {
                const VellisTheme theme = Theme::of(parent);
                if (shot.rich)
                    return new DropCapRich(kRich, theme.type.body, theme.colors.ink, opener, parent);
                return new DropCapText(kProse, theme.type.body, theme.colors.ink, parent);
            });
            page.resize(shot.width, 720);
            page.show();
            testing::processEvents();
            const QString file =
                QDir(testing::screenshotFolder())
                    .filePath(QString("%1-%2.png").arg(shot.name, b == Brightness::Dark ? "dark" : "light"));
            ASSERT_TRUE(page.grab().save(file)) << file.toStdString();
        }
    }
    Theme::instance().setBrightness(Brightness::Light, false);
}

}  // namespace
}  // namespace vellis
