#include "app/VellisApp.h"

#include "TestSupport.h"
#include "app/AppNavigation.h"
#include "app/RootOverlays.h"
#include "base/framework/ProviderContainer.h"
#include "features/capture/CaptureScreen.h"
#include "features/notes/NoteScreens.h"
#include "router/AppRouterProvider.h"
#include "router/BackRequest.h"
#include "router/NavigatorView.h"
#include "router/ScreenRegistry.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// A page that keeps back requests to itself and counts them.
class KeepingPage : public QWidget, public TakesBackRequests {
public:
    explicit KeepingPage(int* taken) : _taken(taken) { setFocusPolicy(Qt::StrongFocus); }
    bool takeBackRequest() override {
        ++*_taken;
        return true;
    }

private:
    int* _taken;
};

TEST(RootBackRequestTest, EscapePopsARootPageUnlessThePageTakesTheRequestItself) {
    ProviderContainer container;
    container.overrideWith(rootOverlaysProvider, standInOverlays());
    installAppNavigation(container);
    int taken = 0;
    container.read(screenRegistryProvider)->provide<CaptureScreenArgs>([&taken](const CaptureScreenArgs&) {
        return new KeepingPage(&taken);
    });
    VellisApp app(container);
    app.resize(800, 600);
    app.show();
    const auto router = container.read(appRouterProvider);
    const Destination home = router->destination();
    const auto escape = [&app] {
        app.rootNavigatorView()->finishTransition();
        testing::processEvents();
        QWidget* page = app.rootNavigatorView()->currentPage();
        QTest::keyClick(page, Qt::Key_Escape);
        testing::processEvents();
        app.rootNavigatorView()->finishTransition();
    };

    router->push(NoteViewScreenArgs{QStringLiteral("n1")});
    escape();
    EXPECT_EQ(router->destination(), home);

    router->push(CaptureScreenArgs{});
    escape();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(router->destination(), Destination(CaptureScreenArgs{}));

    // On the shell's own pages the shell decides; the root does nothing.
    router->pop();
    escape();
    EXPECT_EQ(router->destination(), home);
}

}  // namespace
}  // namespace vellis
