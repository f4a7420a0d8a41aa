#include "router/AppRouter.h"
#include "router/FadeThrough.h"
#include "router/NavigatorView.h"

#include "TestScreens.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::NoteArgs;
using testing::SheetArgs;

TEST(FadeThroughTest, EnteringPageFadesInAndGrowsFromItsStartScale) {
    EXPECT_EQ(FadeThrough::forwardMs, 320);
    EXPECT_EQ(FadeThrough::reverseMs, 260);
    EXPECT_DOUBLE_EQ(FadeThrough::opacityAt(0.0), 0.0);
    EXPECT_DOUBLE_EQ(FadeThrough::opacityAt(1.0), 1.0);
    EXPECT_DOUBLE_EQ(FadeThrough::scaleAt(0.0), 0.985);
    EXPECT_DOUBLE_EQ(FadeThrough::scaleAt(1.0), 1.0);
    // Both curves ease out: ahead of linear halfway, the cubic scale curve more so.
    EXPECT_GT(FadeThrough::opacityAt(0.5), 0.5);
    EXPECT_GT((FadeThrough::scaleAt(0.5) - 0.985) / 0.015, FadeThrough::opacityAt(0.5));
    double previous = 0.0;
    for (double t = 0.05; t <= 1.0; t += 0.05) {
        EXPECT_GE(FadeThrough::opacityAt(t), previous);
        previous = FadeThrough::opacityAt(t);
    }
}

class NavigatorViewTest : public ::testing::Test {
protected:
    NavigatorViewTest()
        : view([this](const RoutePage& page) {
              ++built;
              auto* edit = new QLineEdit;
              edit->setObjectName(testing::nameOf(page));
              return edit;
          }) {
        view.resize(400, 300);
        view.show();
    }

    void sync() { view.showPages(router.rootNavigator().pages()); }
    QLineEdit* top() const { return qobject_cast<QLineEdit*>(view.currentPage()); }

    AppRouter router;
    int built = 0;
    NavigatorView view;
};

TEST_F(NavigatorViewTest, CoveredPagesKeepTheirStateAndPoppedPagesGo) {
    router.go(NoteArgs{"n1"});
    sync();
    top()->setText("typed on the first page");
    QPointer<QWidget> first = view.currentPage();

    router.push(NoteArgs{"n1", true});
    sync();
    view.finishTransition();
    QPointer<QWidget> second = view.currentPage();
    EXPECT_EQ(second->objectName(), "edit n1");
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());

    router.pop();
    sync();
    view.finishTransition();
    EXPECT_EQ(view.currentPage(), first.data());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(top()->text(), "typed on the first page");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(built, 2);
}

TEST_F(NavigatorViewTest, PushEntersForwardAndPopRunsTheReverse) {
    router.go(NoteArgs{"n1"});
    sync();
    router.push(SheetArgs{"account"});
    sync();
    EXPECT_TRUE(view.isTransitionRunning());
    EXPECT_TRUE(view.isTransitionForward());
    EXPECT_EQ(view.transitionDurationMs(), 320);
    view.finishTransition();
    EXPECT_FALSE(view.isTransitionRunning());

    router.pop();
    sync();
    EXPECT_TRUE(view.isTransitionRunning());
    EXPECT_FALSE(view.isTransitionForward());
    EXPECT_EQ(view.transitionDurationMs(), 260);
    // The page revealed below is on screen at once; only the leaving picture animates.
    EXPECT_TRUE(view.currentPage()->isVisible());
}

TEST_F(NavigatorViewTest, GoingToTheSameLocationKeepsTheWidget) {
    router.go(NoteArgs{"n1"});
    sync();
    QWidget* page = view.currentPage();
    router.go(NoteArgs{"n1"});
    sync();
    EXPECT_EQ(view.currentPage(), page);
    EXPECT_FALSE(view.isTransitionRunning());
    EXPECT_EQ(built, 1);
}

}  // namespace
}  // namespace vellis
