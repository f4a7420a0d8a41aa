#include "base/framework/VellisError.h"
#include "ui/application/VellisApplication.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/ToastHost.h"
#include "ui/widgets/ToastView.h"

#include "QtPrinting.h"
#include "TestSupport.h"
#include "UnwindingThroughQt.h"
#include "ui/widgets/HostWindowTest.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vellis {
namespace {

// The application object routes what escapes an event handler into a log of the test's own.
class VellisApplicationTest : public testing::HostWindowTest {
public:
    void SetUp() override {
        HostWindowTest::SetUp();
        ASSERT_NE(VellisApplication::instance(), nullptr);
        testing::runTask(log.init(folder.path()));
        VellisApplication::instance()->setEventLog(log);
    }
    void TearDown() override {
        VellisApplication::instance()->setEventLog(EventLog::shared());
        HostWindowTest::TearDown();
    }

    QString logged() {
        log.waitForWrites();
        return QString::fromUtf8(testing::readFileBytes(folder.file(EventLog::currentFileName)));
    }

    // Events still reach their receivers after an exception escaped one of them.
    bool eventsStillArrive() {
        bool fired = false;
        QTimer::singleShot(0, &window, [&fired] { fired = true; });
        testing::processEvents();
        return fired;
    }

    testing::TempFolder folder;
    EventLog log{clock};
};

TEST_F(VellisApplicationTest, AThrowingToastActionIsLoggedAndTheProgramGoesOn) {
    const testing::UnwindingThroughQt unwinding;
    showVellisToast("Deleted", ToastAction{"Undo", [] { throw VellisError("undo failed"); }});
    ToastActionButton* button = VellisHost::toasts()->visibleToast()->actionButton();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_TRUE(logged().contains(" error.uncaught VellisError: undo failed\n")) << logged();
    EXPECT_TRUE(eventsStillArrive());
    // The toast still leaves after its time.
    clock.advance(kToastDefaultDurationMs + 1000);
    testing::processEvents();
    EXPECT_EQ(VellisHost::toasts()->visibleToast(), nullptr);
}

TEST_F(VellisApplicationTest, AThrowingMenuActionIsLoggedWhetherChosenInTheMenuOrByItsShortcut) {
    const testing::UnwindingThroughQt unwinding;
    QMenu menu(&window);
    QAction* exportAction = menu.addAction("Export");
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    window.addAction(exportAction);
    int attempts = 0;
    QObject::connect(exportAction, &QAction::triggered, &window, [&attempts] {
        ++attempts;
        throw std::runtime_error("export failed " + std::to_string(attempts));
    });

    menu.popup(window.mapToGlobal(QPoint(20, 20)));
    testing::processEvents();
    ASSERT_TRUE(menu.isVisible());
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Return);
    testing::processEvents();
    ASSERT_EQ(attempts, 1);
    EXPECT_TRUE(logged().contains(" error.uncaught std::runtime_error: export failed 1\n")) << logged();

    window.activateWindow();
    // A shortcut reaches only the active window, and activation arrives later on a busy machine.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(attempts, 2);
    EXPECT_TRUE(logged().contains(" error.uncaught std::runtime_error: export failed 2\n")) << logged();
    EXPECT_TRUE(eventsStillArrive());
}

}  // namespace
}  // namespace vellis
