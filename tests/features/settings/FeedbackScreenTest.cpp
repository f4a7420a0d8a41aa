#include "features/settings/feedback/FeedbackScreen.h"

#include "AccountSettingsFixture.h"
#include "QtPrinting.h"
#include "features/settings/feedback/FeedbackMessageField.h"
#include "features/settings/kit/SettingsHeader.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/VellisSegmented.h"

#include <QCheckBox>
#include <QPlainTextEdit>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::processEvents;
using testing::ServiceAnswer;
using Json = nlohmann::json;

class FeedbackScreenTest : public testing::AccountSettingsFixture {
protected:
    FeedbackScreen* open(bool inPane) {
        if (inPane) {
            device.container.read(settingsPaneProvider)->open(SettingsPane::feedback);
        } else {
            router()->push(SettingsPageScreenArgs{SettingsPane::feedback, false});
        }
        page = build<FeedbackScreen>(SettingsPane::feedback, inPane);
        return page;
    }
    void type(const QString& text) { page->messageField()->setPlainText(text); }
    // Taps a category as a person does.
    void choose(int category) {
        VellisSegmented* control = page->categoryControl();
        const QPoint at = control->segmentRects()[category].center().toPoint();
        auto* segment = qobject_cast<QAbstractButton*>(control->childAt(at));
        ASSERT_NE(segment, nullptr);
        QTest::mouseClick(segment, Qt::LeftButton, {}, segment->mapFrom(control, at));
        processEvents();
    }
    bool sendEnabled() const { return page->sendButton()->isEnabled(); }
    void send() {
        page->sendButton()->click();
        processEvents();
    }
    // Whether the page was left: the pane stack or the route lost it.
    bool closed(bool inPane) {
        if (inPane) return panes().empty();
        return !router()->destination().screen.is<SettingsPageScreenArgs>();
    }
    QList<Json> feedbackBodies() {
        QList<Json> bodies;
        for (const auto& request : service.requestsTo("POST", "/feedback"))
            bodies << Json::parse(request.body.toStdString());
        return bodies;
    }
    void logSomething() {
        device.log.log("capture.start", "segment=30");
        device.log.waitForWrites();
    }

    FeedbackScreen* page = nullptr;
};

TEST_F(FeedbackScreenTest, SendFollowsTheTrimmedMessageAndIdeaIsChosenAtStart) {
    signUp();
    open(false);
    EXPECT_EQ(page->header()->title(), "Send feedback");
    EXPECT_EQ(page->categoryControl()->selected(), FeedbackScreen::idea);
    EXPECT_FALSE(page->attachLogBox()->isChecked());
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {{"", false}, {"   \n\t  ", false}, {" a ", true}, {"It crashed.", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        type(c.text);
        EXPECT_EQ(sendEnabled(), c.enabled);
    }
    type("  ");
    send();
    QTest::qWait(50);
    EXPECT_TRUE(service.requestsTo("POST", "/feedback").isEmpty());
}

TEST_F(FeedbackScreenTest, TheMessageTakesAtMostFourThousandCharacters) {
    open(false);
    page->messageField()->setPlainText(QString(3990, u'a'));
    QTextCursor cursor(page->messageField()->document());
    cursor.setPosition(5);
    cursor.insertText(QString(20, u'b'));
    const QString text = page->messageField()->text();
    EXPECT_EQ(text.size(), 4000);
    EXPECT_EQ(text.mid(5, 10), QString(10, u'b')) << "what fits of the insertion stays";
    EXPECT_EQ(text.right(3985), QString(3985, u'a')) << "the text already there stays whole";
    page->messageField()->setPlainText(QString(5000, u'c'));
    EXPECT_EQ(page->messageField()->text().size(), 4000);
}

// The report reaches the service with the chosen category, the trimmed message, the version and
// the platform; the log only when attached. Success thanks the person and leaves the page.
TEST_F(FeedbackScreenTest, AReportCarriesWhatWasChosenAndSuccessClosesThePage) {
    signUp();
    logSomething();
    const struct {
        const char* name;
        bool inPane;
        int category;
        bool attach;
        const char* word;
    } cases[] = {
        {"routed, idea, no log", false, FeedbackScreen::idea, false, "idea"},
        {"in the pane, bug, with log", true, FeedbackScreen::bug, true, "bug"},
        {"routed, other, with log", false, FeedbackScreen::other, true, "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        open(c.inPane);
        if (c.category != FeedbackScreen::idea) choose(c.category);
        EXPECT_EQ(page->categoryControl()->selected(), c.category);
        page->attachLogBox()->setChecked(c.attach);
        type("  The export froze at 80%.\n");
        send();
        EXPECT_TRUE(page->isSending());
        EXPECT_FALSE(sendEnabled());
        EXPECT_FALSE(page->messageField()->isEnabled());
        EXPECT_FALSE(page->attachLogBox()->isEnabled());
        waitUntil([&] { return visibleToast() == "Thanks! Your feedback was sent."; });
        EXPECT_TRUE(closed(c.inPane));

        const QList<Json> bodies = feedbackBodies();
        ASSERT_EQ(bodies.size(), 1);
        const Json& body = bodies[0];
        EXPECT_EQ(body.at("category"), c.word);
        EXPECT_EQ(body.at("message"), "The export froze at 80%.");
        EXPECT_EQ(body.at("appVersion"), "1.4.0+57");
        EXPECT_EQ(QString::fromStdString(body.at("platform").get<std::string>()), *platformWithVersion());
        EXPECT_EQ(body.contains("diagnosticLog"), c.attach);
        if (c.attach)
            EXPECT_TRUE(QString::fromStdString(body.at("diagnosticLog").get<std::string>())
                            .contains("capture.start"));
        ASSERT_EQ(service.accounts().feedback().size(), qsizetype(&c - cases + 1));
        clock.advance(kToastDefaultDurationMs + 1000);
    }
}

TEST_F(FeedbackScreenTest, ARefusalKeepsEverythingTypedForAnotherTry) {
    signUp();
    const struct {
        const char* name;
        ServiceAnswer answer;
        const char* toast;
    } cases[] = {
        {"session refused", ServiceAnswer::json(401, R"({"error":"unauthorized"})"),
         "Please sign in again to send feedback."},
        {"service failed", ServiceAnswer::json(500, R"({"error":"boom"})"),
         "Couldn’t send feedback. Please try again."},
    };
    open(true);
    choose(FeedbackScreen::bug);
    page->attachLogBox()->setChecked(true);
    type("Sync stops after a minute.");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.scriptNext("POST", "/feedback", c.answer);
        send();
        waitUntil([&] { return visibleToast() == QString::fromUtf8(c.toast); });
        EXPECT_FALSE(page->isSending());
        EXPECT_TRUE(sendEnabled());
        EXPECT_EQ(page->messageField()->text(), "Sync stops after a minute.");
        EXPECT_EQ(page->categoryControl()->selected(), FeedbackScreen::bug);
        EXPECT_TRUE(page->attachLogBox()->isChecked());
        EXPECT_EQ(panes(), std::vector<SettingsPane>{SettingsPane::feedback});
        clock.advance(kToastDefaultDurationMs + 1000);
    }
    EXPECT_TRUE(service.accounts().feedback().isEmpty());
}

TEST_F(FeedbackScreenTest, WhatCannotBeReadIsLeftOutAndTheReportStillGoes) {
    signUp();
    logSomething();
    about->readBundle = []() -> QCoro::Task<BundleInfo> {
        co_await testing::suspendFor(5);
        throw std::runtime_error("no bundle");
    };
    sources->readLog = []() -> QCoro::Task<std::optional<QString>> {
        co_await testing::suspendFor(5);
        throw std::runtime_error("log unreadable");
    };
    sources->platform = [] { return std::optional<QString>(); };
    const qsizetype versionLogged = testing::sharedLogDetails("feedback.read-version-failed").size();
    const qsizetype logLogged = testing::sharedLogDetails("feedback.read-log-failed").size();
    open(false);
    page->attachLogBox()->setChecked(true);
    type("Hello");
    send();
    waitUntil([&] { return visibleToast() == "Thanks! Your feedback was sent."; });
    const QList<Json> bodies = feedbackBodies();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0], (Json{{"category", "idea"}, {"message", "Hello"}}));
    // Each left-out part is in the event log once.
    const QStringList version = testing::sharedLogDetails("feedback.read-version-failed");
    const QStringList log = testing::sharedLogDetails("feedback.read-log-failed");
    ASSERT_EQ(version.size(), versionLogged + 1);
    ASSERT_EQ(log.size(), logLogged + 1);
    EXPECT_EQ(version.last(), "std::runtime_error");
    EXPECT_EQ(log.last(), "std::runtime_error");
}

TEST_F(FeedbackScreenTest, ClosingWhileSendingStillSendsWithoutAWord) {
    signUp();
    open(false);
    type("Thanks for the app.");
    service.holdNext("POST", "/feedback");
    send();
    waitUntil([&] { return service.heldCount() == 1; });
    page->header()->backButton()->click();
    delete page;
    service.releaseHeld();
    QTest::qWait(100);
    EXPECT_EQ(service.accounts().feedback().size(), 1);
    EXPECT_EQ(visibleToast(), "");
}

TEST_F(FeedbackScreenTest, ViewShowsTheLogOrSaysThereIsNone) {
    open(false);
    page->viewLogButton()->click();
    waitUntil([&] { return dialog() != nullptr; });
    EXPECT_EQ(dialog()->findChild<QPlainTextEdit*>("diagnostic-log"), nullptr);
    bool saysNone = false;
    for (auto* text : dialog()->findChildren<PlainTextBlock*>())
        saysNone |= text->text() == "No diagnostic events recorded yet.";
    EXPECT_TRUE(saysNone);
    answer("dialog-confirm");

    logSomething();
    page->viewLogButton()->click();
    waitUntil([&] { return dialog() != nullptr; });
    auto* box = dialog()->findChild<QPlainTextEdit*>("diagnostic-log");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->toPlainText().contains("capture.start"));
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(QFontInfo(box->font()).fixedPitch());
    answer("dialog-confirm");
}

}  // namespace
}  // namespace vellis
