#include "features/capture/view/CaptureStatsFlyout.h"

#include "TestSupport.h"
#include "ui/widgets/HostWindowTest.h"
#include "ui/widgets/SideFlyout.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

CaptureStats someStats() {
    CaptureStats stats;
    stats.asrModel = "base";
    stats.asrBackend = "GPU";
    stats.audioSeconds = 12;
    stats.chunkMs = {700, 800};
    return stats;
}

class CaptureStatsFlyoutTest : public testing::HostWindowTest {
protected:
    StatsCopyButton* copyButton() { return overlay() ? overlay()->findChild<StatsCopyButton*>() : nullptr; }
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }
    void closeFlyout(QCoro::Task<>&& task) {
        overlay()->findChild<QAbstractButton*>("side-flyout-close")->click();
        testing::runTask(std::move(task));
        // The panel slides out on real time, then goes.
        EXPECT_TRUE(QTest::qWaitFor([this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window.findChild<StatsCopyButton*>() == nullptr;
        }));
    }
};

TEST_F(CaptureStatsFlyoutTest, OpensWithTheTitleSectionsAndRows) {
    auto task = showCaptureStats(&window, someStats());
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->findChild<QLabel*>("side-flyout-title")->text(), "CAPTURE STATS");
    QStringList sections;
    for (QWidget* heading : overlay()->findChildren<QWidget*>("capture-stats-section"))
        sections << heading->accessibleName();
    EXPECT_EQ(sections, (QStringList{"MODELS", "AUDIO", "TIMING", "DEVICE", "PER-CHUNK ASR (MS)"}));
    QStringList rows;
    for (QWidget* row : overlay()->findChildren<QWidget*>("capture-stats-row")) rows << row->accessibleName();
    EXPECT_TRUE(rows.contains("Transcription: Whisper base · GPU"));
    EXPECT_TRUE(rows.contains("Length: 00:12"));
    EXPECT_NE(overlay()->findChild<QWidget*>("capture-stats-chunks"), nullptr);
    EXPECT_NE(copyButton(), nullptr);
    closeFlyout(std::move(task));
}

TEST_F(CaptureStatsFlyoutTest, ClickCopiesMarkdownHoldCopiesJsonAndTheLabelClears1600MsAfterTheLastCopy) {
    const CaptureStats stats = someStats();
    auto task = showCaptureStats(&window, stats);
    StatsCopyButton* button = copyButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label(), "Copy");

    QGuiApplication::clipboard()->setText("before");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clipboard(), stats.toMarkdown());
    EXPECT_EQ(button->label(), QStringLiteral("Copied · Markdown"));

    clock.advance(1000);
    // Held about half a second: JSON, and letting go afterwards copies nothing more.
    QTest::mousePress(button, Qt::LeftButton);
    clock.advance(499);
    EXPECT_EQ(clipboard(), stats.toMarkdown());
    clock.advance(1);
    EXPECT_EQ(clipboard(), stats.toJsonString());
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(clipboard(), stats.toJsonString());
    EXPECT_EQ(button->label(), QStringLiteral("Copied · JSON"));

    // The confirmation counts from the second copy, not the first.
    clock.advance(1599);
    EXPECT_EQ(button->label(), QStringLiteral("Copied · JSON"));
    clock.advance(1);
    EXPECT_EQ(button->label(), "Copy");

    // A confirmation still running when the flyout closes goes with it.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_GT(clock.activeTimerCount(), 0);
    closeFlyout(std::move(task));
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(clock.activeTimerCount(), 0);
    clock.advance(2000);
}

}  // namespace
}  // namespace vellis
