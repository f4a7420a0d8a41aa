#include "platform/desktop/RecordingIndicator.h"

#include "platform/channels/ChannelMessenger.h"
#include "platform/channels/ChannelNames.h"

#include "ManualClock.h"
#include "QtPrinting.h"
#include "ScopedChannelHost.h"
#include "TestSupport.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// Writes down what it was asked to show: a text per show, "hidden" per hide.
class ListedView final : public RecordingIndicatorView {
public:
    explicit ListedView(QStringList& shown) : _shown(shown) {}
    void show(const QString& text, bool) override { _shown << text; }
    void hide() override { _shown << QStringLiteral("hidden"); }
    using RecordingIndicatorView::onAction;

private:
    QStringList& _shown;
};

class RecordingIndicatorTest : public ::testing::Test {
protected:
    RecordingIndicatorTest() {
        auto listed = std::make_unique<ListedView>(shown);
        view = listed.get();
        indicator = std::make_unique<RecordingIndicator>(std::move(listed), clock, clock, log);
        testing::runTask(log.init(folder.path()));
    }

    testing::TempFolder folder;
    testing::ManualClock clock;
    EventLog log{clock};
    QStringList shown;
    ListedView* view = nullptr;
    std::unique_ptr<RecordingIndicator> indicator;
};

TEST_F(RecordingIndicatorTest, CountsTheTimeWhileRecordingAndHoldsItWhilePaused) {
    indicator->update(false, 1'000);  // before the start: no recording to show
    EXPECT_TRUE(shown.isEmpty());

    indicator->start(false, 0);
    clock.advance(65'000);
    EXPECT_EQ(shown.first(), "Recording 0:00");
    EXPECT_EQ(shown.last(), "Recording 1:05");

    // The program's own figure wins over the count.
    indicator->update(true, 64'500);
    EXPECT_EQ(shown.last(), "Paused 1:04");
    const qsizetype whilePaused = shown.size();
    clock.advance(30'000);
    EXPECT_EQ(shown.size(), whilePaused);

    indicator->update(false, 64'500);
    clock.advance(1'000);
    EXPECT_EQ(shown.last(), "Recording 1:05");

    indicator->stop();
    indicator->stop();
    indicator->update(true, 70'000);
    clock.advance(5'000);
    EXPECT_EQ(shown.last(), "hidden");
    EXPECT_EQ(shown.count("hidden"), 1);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST(RecordingIndicatorText, ShowsMinutesAndSecondsAndHoursOnceThereAreAny) {
    const struct {
        bool paused;
        qint64 elapsedMs;
        const char* text;
    } cases[] = {
        {false, 0, "Recording 0:00"},          {false, 59'999, "Recording 0:59"},
        {false, 600'000, "Recording 10:00"},   {true, 3'723'000, "Paused 1:02:03"},
        {true, 36'000'000, "Paused 10:00:00"}, {false, -5, "Recording 0:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingIndicator::textFor(c.paused, c.elapsedMs), c.text) << c.elapsedMs;
}

TEST_F(RecordingIndicatorTest, ActionsGoIntoTheProgramOnTheRecordingChannel) {
    testing::ScopedChannelHost noHost{nullptr};
    // Nobody listens yet: the action is dropped without an error.
    view->onAction(QStringLiteral("stop"));
    testing::processEvents(5);

    QStringList received;
    ChannelMessenger::setIncomingHandler(QString::fromLatin1(channels::recording), [&](MethodCall call) {
        received << call.method + " " + call.arguments.toMap().value("action").toString();
        return []() -> QCoro::Task<QVariant> { co_return QVariant(); }();
    });
    view->onAction(QStringLiteral("pause"));
    ASSERT_TRUE([&] {
        for (int round = 0; round < 100 && received.isEmpty(); ++round) testing::processEvents(1);
        return !received.isEmpty();
    }());
    testing::processEvents(5);
    EXPECT_EQ(received, QStringList{"action pause"});
    log.waitForWrites();
    EXPECT_FALSE(testing::readFileBytes(folder.file(EventLog::currentFileName)).contains("error.uncaught"));
}

}  // namespace
}  // namespace vellis
