#include "app/QuitQuestions.h"

#include "TestSupport.h"
#include "app/AppTexts.h"
#include "base/framework/ProviderContainer.h"
#include "features/capture/CaptureController.h"
#include "features/shell/ConfirmPrompt.h"

#include <QTest>
#include <QWidget>

#include <deque>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::processEvents;

// The capture controller at a stage the test sets.
class StagedCapture : public CaptureController {
public:
    using CaptureController::CaptureController;
    void at(CaptureStage stage) {
        CaptureState next = state();
        next.stage = stage;
        setState(next);
    }
};

class QuitQuestionsTest : public ::testing::Test {
protected:
    QuitQuestionsTest() {
        auto prompt = std::make_shared<ConfirmPrompt>();
        // Answers after a real wait, as the dialog does.
        prompt->ask = [this](QWidget*, QString title, QString,
                             QString confirm) -> QCoro::Task<std::optional<bool>> {
            asked << title + " | " + confirm;
            co_await testing::suspendFor(10);
            std::optional<bool> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            co_return answer;
        };
        container.overrideWith(confirmPromptProvider, prompt);
        container.overrideWith(captureControllerProvider,
                               std::function<std::shared_ptr<CaptureController>(Ref&)>([this](Ref& ref) {
                                   auto controller = std::make_shared<StagedCapture>(ref.container());
                                   capture = controller;
                                   return std::static_pointer_cast<CaptureController>(controller);
                               }));
        container.read(captureControllerProvider);
        window = std::make_unique<QWidget>();
        window->show();
    }
    ~QuitQuestionsTest() override {
        window.reset();
        processEvents();
        container.close();
    }

    // Waits until every scripted answer has been given and acted on.
    void settle() {
        for (int i = 0; i < 100 && !answers.empty(); ++i) QTest::qWait(5);
        processEvents();
    }
    void closeAndSettle() {
        window->close();
        settle();
    }

    ProviderContainer container;
    std::shared_ptr<StagedCapture> capture;
    std::unique_ptr<QWidget> window;
    QStringList asked;
    std::deque<std::optional<bool>> answers;
};

TEST_F(QuitQuestionsTest, QuittingAsksWhileACaptureRecordsOrProcesses) {
    guardQuitting(window.get(), container);
    const QString recording = apptexts::quitWhileRecordingTitle + " | Quit";
    const QString processing = apptexts::quitWhileProcessingTitle + " | Quit";
    const struct {
        CaptureStage stage;
        QString question;  // empty: nothing is asked and the window closes at once
    } cases[] = {
        {CaptureStage::preparing, {}},
        {CaptureStage::recording, recording},
        {CaptureStage::extracting, processing},
        {CaptureStage::uploading, processing},
        {CaptureStage::decoding, processing},
        {CaptureStage::transcribing, processing},
        {CaptureStage::structuring, processing},
        {CaptureStage::summarizing, processing},
        {CaptureStage::saving, processing},
        {CaptureStage::done, {}},
        {CaptureStage::error, {}},
    };
    for (const auto& c : cases) {
        const std::string name = enumName(c.stage).toStdString();
        capture->at(c.stage);
        asked.clear();
        window->show();
        if (c.question.isEmpty()) {
            EXPECT_TRUE(window->close()) << name;
            EXPECT_TRUE(asked.isEmpty()) << name;
            continue;
        }
        answers = {false};
        closeAndSettle();
        EXPECT_EQ(asked, QStringList{c.question}) << name;
        EXPECT_TRUE(window->isVisible()) << name << ": cancelling keeps Vellis open";

        answers = {true};
        closeAndSettle();
        EXPECT_FALSE(window->isVisible()) << name << ": confirming quits";
        EXPECT_EQ(asked.size(), 2) << name;
    }
}

TEST_F(QuitQuestionsTest, EachDueQuestionIsAskedInTurnAndAllMustBeConfirmed) {
    auto* guard = new WindowCloseGuard(window.get(), container);
    bool firstDue = true;
    bool secondDue = true;
    guard->addQuestion([&]() -> std::optional<CloseQuestion> {
        if (!firstDue) return std::nullopt;
        return CloseQuestion{"First?", "", "Yes"};
    });
    guard->addQuestion([&]() -> std::optional<CloseQuestion> {
        if (!secondDue) return std::nullopt;
        return CloseQuestion{"Second?", "", "Yes"};
    });

    answers = {true, false};
    closeAndSettle();
    EXPECT_EQ(asked, (QStringList{"First? | Yes", "Second? | Yes"}));
    EXPECT_TRUE(window->isVisible());

    // A close while a question is open neither asks again nor closes beneath it.
    asked.clear();
    answers = {true};
    window->close();
    EXPECT_FALSE(window->close());
    // What is no longer due when its turn comes is not asked.
    secondDue = false;
    settle();
    EXPECT_EQ(asked, QStringList{"First? | Yes"});
    EXPECT_FALSE(window->isVisible());

    window->show();
    firstDue = false;
    asked.clear();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(asked.isEmpty());
}

}  // namespace
}  // namespace vellis
