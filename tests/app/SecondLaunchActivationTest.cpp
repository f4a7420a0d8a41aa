#include "TestSupport.h"
#include "app/SecondLaunchActivation.h"
#include "router/AppRouter.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace vellis {
namespace {

TEST(SecondLaunchActivation, BringsTheWindowBackAndOpensOnlyTheProgramsOwnLocations) {
    struct Case {
        QString location;
        QString shownLocation;
    };
    for (const Case& c : {Case{"", "/"}, Case{"/capture", "/capture"},
                          Case{"/capture?reopen=1", "/capture?reopen=1"}, Case{"/no-such-page", "/"},
                          Case{"https://example.com/capture", "/"}, Case{"//example.com/capture", "/"}}) {
        QWidget window;
        window.showMinimized();
        testing::processEvents();
        AppRouter router(appRouteTable());
        router.setLogHook({});

        activateForSecondLaunch(window, router, c.location);
        testing::processEvents();
        EXPECT_TRUE(window.isVisible()) << c.location.toStdString();
        EXPECT_FALSE(window.isMinimized()) << c.location.toStdString();
        EXPECT_EQ(QApplication::activeWindow(), &window) << c.location.toStdString();
        EXPECT_EQ(router.location(), c.shownLocation) << c.location.toStdString();
    }
}

}  // namespace
}  // namespace vellis
