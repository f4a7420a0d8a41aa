#include "TestSupport.h"
#include "app/AppRouteTable.h"
#include "app/SecondLaunchActivation.h"
#include "features/capture/CaptureScreen.h"
#include "features/notes/NoteScreens.h"
#include "router/AppRouter.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace vellis {
namespace {

TEST(SecondLaunchActivation, BringsTheWindowBackAndOpensOnlyTheProgramsOwnLocations) {
    struct Case {
        QString location;
        Destination shown;
    };
    const Destination library = LibraryScreenArgs{};
    for (const Case& c :
         {Case{"", library}, Case{"/capture", CaptureScreenArgs{}},
          Case{"/capture?reopen=1", CaptureScreenArgs{NewNoteTarget{}, true}}, Case{"/no-such-page", library},
          Case{"https://example.com/capture", library}, Case{"//example.com/capture", library}}) {
        QWidget window;
        window.showMinimized();
        testing::processEvents();
        AppRouter router;
        router.setLocations(appRouteTable());
        router.go(LibraryScreenArgs{});
        router.setLogHook({});

        activateForSecondLaunch(window, router, c.location);
        testing::processEvents();
        EXPECT_TRUE(window.isVisible()) << c.location.toStdString();
        EXPECT_FALSE(window.isMinimized()) << c.location.toStdString();
        EXPECT_EQ(QApplication::activeWindow(), &window) << c.location.toStdString();
        EXPECT_EQ(router.destination(), c.shown) << c.location.toStdString();
    }
}

}  // namespace
}  // namespace vellis
