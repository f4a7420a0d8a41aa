#include "ui/widgets/AutofillCommit.h"

#include "ManualClock.h"
#include "TestSupport.h"
#include "base/framework/RunDetached.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vellis {
namespace {

TEST(CommitAutofillForSave, TakesTheFocusFromTheFieldThenWaitsHalfASecondOnTheGivenTimers) {
    testing::ManualClock clock;
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* field = new QLineEdit(&form);
    layout->addWidget(field);
    form.show();
    QApplication::setActiveWindow(&form);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));

    bool done = false;
    runDetached([](testing::ManualClock& timers, bool& finished) -> QCoro::Task<> {
        co_await commitAutofillForSave(timers);
        finished = true;
    }(clock, done));
    EXPECT_FALSE(field->hasFocus());
    testing::processEvents();
    clock.advance(499);
    EXPECT_FALSE(done);
    clock.advance(1);
    EXPECT_TRUE(done);
}

TEST(CommitAutofillForSave, WaitsAlsoWhenNothingHasTheFocus) {
    testing::ManualClock clock;
    bool done = false;
    runDetached([](testing::ManualClock& timers, bool& finished) -> QCoro::Task<> {
        co_await commitAutofillForSave(timers);
        finished = true;
    }(clock, done));
    EXPECT_EQ(clock.activeTimerCount(), 1);
    clock.advance(500);
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace vellis
