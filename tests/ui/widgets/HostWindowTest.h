#pragma once

#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/VellisHost.h"

#include "ManualClock.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace vellis::testing {

// A shown 900 x 600 window registered as the host that toasts, dialogs and menus open on, with
// time driven by a manual clock. Public so that table-driven cases can reach it.
class HostWindowTest : public ::testing::Test {
public:
    void SetUp() override {
        window.resize(900, 600);
        window.show();
        VellisHost::registerWindow(&window, clock);
    }
    void TearDown() override { VellisHost::unregisterWindow(&window); }

    // The top-most overlay still open on the window, if any.
    ModalOverlay* overlay() {
        const auto open = ModalOverlay::openOverlays(&window);
        return open.isEmpty() ? nullptr : open.last();
    }

    ManualClock clock;
    QWidget window;
};

}  // namespace vellis::testing
