/*
 * Drives the toast queue through its public calls and reads the result from the host of the test
 * window. One toast is visible at a time: a new one makes the visible one leave, waits for that
 * exit and then starts its own time. Time comes from the fixture's clock, so a test advances it by
 * hand and settles after a toast starts to leave. The last tests need no host window.
 */
#include "ui/theme/VellisMotion.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/ToastHost.h"
#include "ui/widgets/ToastLayout.h"
#include "ui/widgets/ToastView.h"
#include "ui/widgets/VellisHost.h"

#include "HostWindowTest.h"
#include "TestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace vellis {
namespace {

class ToastTest : public testing::HostWindowTest {
protected:
    // Dereferences the host unchecked, which holds only while the fixture's window exists; without
    // a window toasts() is null.
    ToastHost& host() { return *VellisHost::toasts(); }
    QString visibleMessage() { return host().visibleToast() ? host().visibleToast()->message() : QString(); }
    // Lets a leaving toast finish its exit.
    void settle() {
        // The clock moves by one full exit duration first, and the events are handled afterwards
        // so that work posted by the exit is done before a test looks.
        clock.advance(VellisMotion::standard().durationMs);
        testing::processEvents();
    }
};

TEST_F(ToastTest, NewToastSendsTheVisibleOneAwayAndFollowsInOrder) {
    showVellisToast("first");
    EXPECT_EQ(visibleMessage(), "first");

    showVellisToast("second");
    showVellisToast("third");
    EXPECT_TRUE(host().isLeaving());
    // "second" counts as waiting too, because "first" is still on screen while it leaves.
    EXPECT_EQ(host().waitingCount(), 2);

    settle();
    EXPECT_EQ(visibleMessage(), "second");
    // "second" was raised before "third" and keeps its own time once shown.
    clock.advance(3000);
    EXPECT_EQ(visibleMessage(), "second");
    // Covers what is left of the time of "second" and its exit as well, after which "third" takes
    // over.
    clock.advance(1000 + 1000);
    EXPECT_EQ(visibleMessage(), "third");
}

// "two" is raised while "one" is visible, so its 10,000 must start after the exit. It is still
// there at 9,000 and leaves at 10,000; counting from the call would cut it short by the exit time.
TEST_F(ToastTest, ToastClosesAfterItsDurationCountedFromWhenItIsShown) {
    showVellisToast("one");
    clock.advance(2000);
    showVellisToast("two", std::nullopt, 10'000);
    settle();  // "one" has left; "two" shows from now
    clock.advance(9'000);
    EXPECT_EQ(visibleMessage(), "two");
    clock.advance(1'000);
    EXPECT_TRUE(host().isLeaving());
    settle();
    EXPECT_EQ(host().visibleToast(), nullptr);
}

TEST_F(ToastTest, ActionRunsOnceAndTheToastStillClosesOnItsOwnWithoutATap) {
    int runs = 0;
    showVellisToast("Deleted", ToastAction{"Undo", [&] { ++runs; }});
    auto* button = host().visibleToast()->actionButton();
    ASSERT_NE(button, nullptr);
    button->click();
    // The first click already sent the toast away, so a second click during the exit must not run
    // the action again.
    button->click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(host().isLeaving());
    settle();

    showVellisToast("Deleted again", ToastAction{"Undo", [&] { ++runs; }});
    clock.advance(kToastDefaultDurationMs);
    settle();
    EXPECT_EQ(host().visibleToast(), nullptr);
    // Still 1 from the first toast: running out of time closes a toast without running its action.
    EXPECT_EQ(runs, 1);
}

TEST_F(ToastTest, HideAndLeadingViewAndPlainTextMessage) {
    // The duration of 300,000 is far longer than the test advances the clock, so the toast can
    // leave only through the hide call. The builder receives the parent for its view, which makes
    // the view findable by name inside the toast.
    showVellisToast("<b>not bold</b>", std::nullopt, 300'000, [](QWidget* parent) {
        auto* spinner = new QWidget(parent);
        spinner->setObjectName("leading");
        return spinner;
    });
    ASSERT_NE(host().visibleToast()->findChild<QWidget*>("leading"), nullptr);
    EXPECT_EQ(visibleMessage(), "<b>not bold</b>");
    hideVellisToast();
    settle();
    EXPECT_EQ(host().visibleToast(), nullptr);
}

// Uses no fixture, so there is no host; both calls must cope with the null pointer.
TEST(ToastWithoutWindow, IsDroppedSilently) {
    EXPECT_EQ(VellisHost::toasts(), nullptr);
    showVellisToast("nobody listens");
    hideVellisToast();
}

// Below 600 the width is the window less both side insets: 599 - 16 - 16 = 567. From 600 on it is
// 420, centred: (1000 - 420) / 2 = 290. The top is 700 - 16 - 50 = 634 in both windows, so the
// toast sits on the bottom inset.
TEST(ToastLayout, WidthIsFixedFromSixHundredWideAndFillsNarrowerWindowsLessInsets) {
    const QMarginsF insets(16, 5, 16, 16);
    struct Case {
        int window;
        int width;
    } cases[] = {{599, 567}, {600, 420}, {1280, 420}, {360, 328}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(toastWidth(c.window, insets), c.width);
    }
    EXPECT_EQ(toastGeometry(QSize(1000, 700), 50, insets), QRect(290, 634, 420, 50));
    EXPECT_EQ(toastGeometry(QSize(500, 700), 50, insets), QRect(16, 634, 468, 50));
}

}  // namespace
}  // namespace vellis
