#include "features/settings/ModelPickerSheet.h"

#include "SettingsModelsFixture.h"
#include "base/framework/RunDetached.h"
#include "features/settings/kit/SettingsIconButton.h"
#include "ui/widgets/DialogFrame.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/SideFlyout.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

class ModelPickerTest : public testing::SettingsModelsFixture {
protected:
    ~ModelPickerTest() override {
        // Closes the picker, and with it its task.
        while (ModalOverlay* open = dialog()) {
            if (auto* panel = open->findChild<SideFlyoutPanel*>()) {
                panel->close();
            } else {
                open->finish({});
            }
            QTest::qWait(20);
        }
    }
    ModelPickerBody* openPicker() {
        runDetached(showModelPickerSheet(&window, container));
        QTest::qWait(30);
        const auto open = ModalOverlay::openOverlays(&window);
        body = open.isEmpty() ? nullptr : open.last()->findChild<ModelPickerBody*>();
        EXPECT_NE(body, nullptr);
        return body;
    }
    ModelPickerRow* row(LlmModel model) {
        for (ModelPickerRow* each : body->rows())
            if (each->model() == model) return each;
        return nullptr;
    }
    QString dialogMessage() {
        auto* text = dialog() ? dialog()->findChild<PlainTextBlock*>("dialog-message") : nullptr;
        return text ? text->text() : QString();
    }
    // A transcription download that runs until the test releases it.
    void holdTranscriptDownload() {
        runDetached(downloads()->downloadTranscriptModels());
        waitUntil([&] { return fetcher->held > 0; });
        QTest::qWait(10);
    }

    ModelPickerBody* body = nullptr;
};

TEST_F(ModelPickerTest, TheHiddenModelIsNeverListedEvenWhenInstalledAndSelected) {
    installLanguageModel(LlmModel::minicpm);
    settings()->setSelectedLlm(LlmModel::minicpm);
    openPicker();
    QStringList titles;
    for (ModelPickerRow* each : body->rows()) titles << each->title();
    EXPECT_EQ(titles, (QStringList{"Gemma4 E2B", "Gemma4 E4B"}));
}

TEST_F(ModelPickerTest, ATitleTooLongForItsRoomIsCutWithAnEllipsis) {
    openPicker();
    EXPECT_EQ(row(LlmModel::e4b)->shownTitle(), "Gemma4 E4B");
    dialog()->findChild<SideFlyoutPanel*>()->close();
    QTest::qWait(20);
    window.resize(330, 600);
    openPicker();
    EXPECT_EQ(row(LlmModel::e2b)->title(), "Gemma4 E2B");
    EXPECT_TRUE(row(LlmModel::e2b)->shownTitle().endsWith(u'…'))
        << row(LlmModel::e2b)->shownTitle().toStdString();
}

TEST_F(ModelPickerTest, InstalledRowsSwitchAtOnceAndShowTheirState) {
    installLanguageModel(LlmModel::e2b);
    installLanguageModel(LlmModel::e4b);
    openPicker();
    EXPECT_TRUE(row(LlmModel::e2b)->showsPip());
    EXPECT_TRUE(row(LlmModel::e4b)->showsDelete());
    EXPECT_TRUE(row(LlmModel::e4b)->subtitle().endsWith(" · Installed"));
    row(LlmModel::e4b)->tap();
    EXPECT_EQ(settings()->state().selectedLlm, LlmModel::e4b);
    QTest::qWait(20);
    EXPECT_TRUE(row(LlmModel::e4b)->showsPip());
    EXPECT_FALSE(row(LlmModel::e2b)->showsPip());
    EXPECT_NE(dialog()->findChild<SideFlyoutPanel*>(), nullptr);  // the picker stays open
}

// While a transcription model downloads, installed rows rest but can still be removed, and a model
// to download waits behind the running download.
TEST_F(ModelPickerTest, DuringADownloadInstalledRowsRestAndANewModelIsQueued) {
    installLanguageModel(LlmModel::e2b);
    openPicker();
    holdTranscriptDownload();
    ModelPickerRow* installed = row(LlmModel::e2b);
    EXPECT_TRUE(installed->isInert());
    EXPECT_FALSE(row(LlmModel::e4b)->isInert());
    EXPECT_TRUE(row(LlmModel::e4b)->showsDownload());

    row(LlmModel::e4b)->tap();
    QTest::qWait(20);
    // The size is the catalogue's: this platform's builds of the models.
    EXPECT_EQ(dialogMessage(),
              "Gemma4 E4B runs fully on-device. It's a one-time " + llmSpec(LlmModel::e4b).downloadSize() +
                  " download. Another download is in progress, so this one starts as soon as "
                  "that finishes.");
    answer("dialog-confirm");
    EXPECT_EQ(settings()->state().selectedLlm, LlmModel::e4b);
    waitUntil([&] { return row(LlmModel::e4b)->showsQueued(); });
    EXPECT_FALSE(row(LlmModel::e4b)->showsDownload());
    // Closing the queued row restores the earlier selection.
    row(LlmModel::e4b)->cancelButton()->click();
    QTest::qWait(20);
    EXPECT_EQ(settings()->state().selectedLlm, std::nullopt);
    EXPECT_TRUE(row(LlmModel::e4b)->showsDownload());

    // An inert row does not switch, but its delete still works.
    settings()->setSelectedLlm(LlmModel::e4b);
    installed->tap();
    EXPECT_EQ(settings()->state().selectedLlm, LlmModel::e4b);
    installed->deleteButton()->click();
    QTest::qWait(20);
    EXPECT_EQ(confirmButton(), std::make_pair(QString("Remove"), false));
    EXPECT_EQ(dialogMessage(), "This frees " + llmSpec(LlmModel::e2b).downloadSize() +
                                   ". On-device note structuring with this model stops working until you "
                                   "download it again.");
    answer("dialog-confirm");
    waitUntil([&] { return installed->showsDownload(); });
}

TEST_F(ModelPickerTest, RemovingTheModelAnOnDeviceCaptureUsesDiscardsThatCaptureFirst) {
    struct Case {
        const char* name;
        bool busyOnDevice;
        LlmModel removed;
        QString confirm;
        bool discards;
    };
    const Case cases[] = {
        {"the effective model, on-device capture", true, LlmModel::e2b, "Discard & remove", true},
        {"another model, on-device capture", true, LlmModel::e4b, "Remove", false},
        {"the effective model, no on-device capture", false, LlmModel::e2b, "Remove", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installLanguageModel(LlmModel::e2b);
        installLanguageModel(LlmModel::e4b);
        captureRunning(c.busyOnDevice);
        discarded = false;
        openPicker();
        row(c.removed)->deleteButton()->click();
        QTest::qWait(20);
        EXPECT_EQ(confirmButton(), std::make_pair(c.confirm, c.discards));
        answer("dialog-confirm");
        waitUntil([&] { return row(c.removed)->showsDownload(); });
        EXPECT_EQ(discarded, c.discards);
        // The selection is not changed by a removal.
        EXPECT_EQ(settings()->state().selectedLlm, std::nullopt);
        dialog()->findChild<SideFlyoutPanel*>()->close();
        QTest::qWait(20);
    }
}

}  // namespace
}  // namespace vellis
