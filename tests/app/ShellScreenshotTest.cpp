#include "app/VellisApp.h"
#include "features/capture/providers/ModelProviders.h"

#include "QuietUpdateNudge.h"
#include "app/AppNavigation.h"
#include "app/RootOverlays.h"

#include "TestSupport.h"
#include "base/framework/ProviderContainer.h"
#include "features/shell/SelectionState.h"
#include "router/NavigatorView.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// Pictures of the shell for a look by eye, written to screenshots/ next to the test binary.
TEST(ShellScreenshotTest, WritesTheShellInBothLayoutsAndThemes) {
    VellisFonts::registerBundledFonts();
    const QDir folder(QCoreApplication::applicationDirPath() + "/screenshots");
    ASSERT_TRUE(folder.mkpath("."));
    const std::pair<Brightness, const char*> themes[] = {{Brightness::Light, "light"},
                                                         {Brightness::Dark, "dark"}};
    for (const auto& [brightness, themeName] : themes) {
        Theme::instance().setBrightness(brightness, false);
        for (const int width : {1400, 700}) {
            ProviderContainer container;
            container.overrideWith(rootOverlaysProvider, standInOverlays());  // no boot splash over the shell
            container.overrideWith(updateNudgeControllerProvider, testing::quietUpdateNudge());
            // Installed models: the library's first-run prompt would dim the shell.
            container.overrideWith(
                modelsAvailableProvider,
                std::function<QCoro::Task<bool>(Ref&)>([](Ref&) -> QCoro::Task<bool> { co_return true; }));
            installAppNavigation(container);
            VellisApp app(container);
            app.resize(width, 900);
            app.show();
            testing::processEvents();
            app.rootNavigatorView()->finishTransition();
            const QImage picture = app.grab().toImage();
            EXPECT_EQ(picture.width(), width);
            // The list page paints the page background in both layouts, not the bare window (above
            // the add dock's fading strip at the foot of the list).
            EXPECT_EQ(picture.pixelColor(100, 600).rgb(), Theme::instance().current().colors.paper.rgb());
            const QString name = QStringLiteral("shell-%1x900-%2.png").arg(width).arg(themeName);
            EXPECT_TRUE(picture.save(folder.filePath(name)));
        }
    }
    Theme::instance().setBrightness(Brightness::Light, false);
}

}  // namespace
}  // namespace vellis
