/*
 * Takes pictures of the rail's pip and the update toast in two window sizes and two brightnesses,
 * four files in all, and checks the toast's text and that it is still there after 7.9 s. Each pass
 * sets the theme, builds a page, registers it as a toast host, shows the toast, saves the picture
 * and then undoes the registration.
 */
#include "ManualClock.h"
#include "TestSupport.h"
#include "features/shell/LayoutRules.h"
#include "features/shell/VellisNavRail.h"
#include "features/shell/update/UpdateNudgeController.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/ToastView.h"
#include "ui/widgets/VellisHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// A window with the navigation rail on its left, as the wide layout has it.
class RailPage : public QWidget {
public:
    RailPage() : rail(new VellisNavRail(this)) {
        const VellisTheme theme = Theme::of(this);
        auto* title = new PlainTextBlock("Library", theme.type.display, theme.colors.ink, this);
        title->move(layout::railWidth + 48, 40);
        title->resize(400, 60);
    }
    VellisNavRail* rail;

protected:
    // The page has no layout object, so the rail is fitted to the full height by hand on each
    // resize.
    void resizeEvent(QResizeEvent*) override { rail->setGeometry(0, 0, layout::railWidth, height()); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::of(this).colors.paper); }
};

TEST(UpdateScreenshotTest, TheAnnouncementToastAndTheRailsPip) {
    VellisFonts::registerBundledFonts();
    testing::ManualClock clock;
    UpdateResult result{UpdateState::available, QStringLiteral("1.4"), {}, {}, 58};
    for (const QSize size : {QSize(1400, 900), QSize(1024, 768)})
        for (Brightness b : {Brightness::Light, Brightness::Dark}) {
            // Set before the page is built, because the constructor reads the title's colour from
            // the theme once.
            Theme::instance().setBrightness(b, false);
            RailPage page;
            page.resize(size);
            page.show();
            // Registration comes before the toast, which needs a host window to appear in. The
            // clock handed over here is the one advanced below.
            VellisHost::registerWindow(&page, clock);
            page.rail->setShowsUpdatePip(true);
            showWebsiteUpdateToast(result);
            // This is real time, not the manual clock: the event loop runs so that the toast can
            // settle before the picture is taken.
            QTest::qWait(450);
            const auto toasts = page.findChildren<ToastView*>();
            ASSERT_FALSE(toasts.isEmpty());
            EXPECT_EQ(toasts.last()->message(), "Vellis 1.4 is available.");
            const QString file = QDir(testing::screenshotFolder())
                                     .filePath(QString("update-toast-and-pip-%1x%2-%3.png")
                                                   .arg(size.width())
                                                   .arg(size.height())
                                                   .arg(b == Brightness::Dark ? "dark" : "light"));
            ASSERT_TRUE(page.grab().toImage().save(file));
            // Still shown before 8 s, gone after.
            clock.advance(7900);
            testing::processEvents();
            EXPECT_FALSE(page.findChildren<ToastView*>().isEmpty());
            // The toast and the registration go while the page still exists; it is destroyed at
            // the end of this pass, and the next pass registers its own.
            hideVellisToast();
            VellisHost::unregisterWindow(&page);
        }
    // The theme is one object for the whole process, so later tests would otherwise inherit the
    // dark setting.
    Theme::instance().setBrightness(Brightness::Light, false);
    EXPECT_EQ(websiteDownloadUrl().toString(), "https://vellis.app/vellis#download");
}

}  // namespace
}  // namespace vellis
