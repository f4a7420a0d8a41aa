#include "app/Startup.h"
#include "app/VellisApp.h"

#include "ManualClock.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "base/framework/ProviderContainer.h"
#include "features/capture/view/CaptureMiniBar.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/providers/OpenNoteStore.h"
#include "router/NavigatorView.h"
#include "ui/widgets/BootSplash.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

TEST(RootLayersTest, TheProgramsLayersStackInOrderWithTheCaptureMiniBarOutOfTheWayWhileNothingRecords) {
    testing::ManualClock clock;
    ProviderContainer container;
    container.overrideWith(noteStoreProvider,
                           std::function<QCoro::Task<std::shared_ptr<OpenNoteStore>>(Ref&)>(
                               [](Ref&) -> QCoro::Task<std::shared_ptr<OpenNoteStore>> {
                                   co_return std::make_shared<OpenNoteStore>();
                               }));
    installRootLayers(container, clock);
    QWidget window;
    window.resize(1400, 900);
    auto* app = new VellisApp(container, &window);
    app->resize(window.size());
    window.show();
    testing::processEvents();
    clock.advance(BootSplash::kFadeMs + 2600);
    testing::processEvents();

    QStringList stacked;
    for (QObject* child : app->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            stacked << (widget == app->rootNavigatorView() ? "routes" : widget->objectName());
    }
    EXPECT_EQ(stacked, (QStringList{"routes", "AudioPlayerOverlay", "CaptureMiniBar", "DbRecoveryGate",
                                    "vellis-boot-splash", "DesktopWindowChrome"}));
    auto* miniBar = app->findChild<CaptureMiniBar*>();
    ASSERT_NE(miniBar, nullptr);
    EXPECT_EQ(miniBar->geometry(), app->rect());
    EXPECT_FALSE(miniBar->isVisible());
    // Every point of the window reaches the routes: no layer takes it.
    for (const QPoint point : {QPoint(10, 10), QPoint(700, 450), QPoint(1390, 890), QPoint(200, 880)}) {
        QWidget* under = app->childAt(point);
        ASSERT_NE(under, nullptr) << point.x() << "," << point.y();
        EXPECT_TRUE(app->rootNavigatorView()->isAncestorOf(under)) << under->metaObject()->className();
    }
}

}  // namespace
}  // namespace vellis
