#include "PreferencesFileTest.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "doubles/FaultyPreferencesStore.h"
#include "features/capture/CaptureTexts.h"
#include "features/capture/CloudConsent.h"
#include "ui/theme/VellisColors.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/VellisHost.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// What the dialog showed when the scripted user answered it.
struct SeenDialog {
    QString title;
    QString message;
    QString confirmLabel;
    QColor confirmFill;
};

class CloudConsentTest : public testing::PreferencesFileTest {
protected:
    CloudConsentTest() {
        window.resize(900, 600);
        window.show();
        VellisHost::registerWindow(&window, clock);
    }
    ~CloudConsentTest() override {
        for (auto* overlay : ModalOverlay::openOverlays(&window)) overlay->finish();
        VellisHost::unregisterWindow(&window);
    }

    ModalOverlay* overlay() {
        const auto open = ModalOverlay::openOverlays(&window);
        return open.isEmpty() ? nullptr : open.last();
    }

    // A user who reads the dialog a moment after it opens and presses `button` ("dialog-confirm",
    // "dialog-cancel"), or taps beside it when there is none; the asking code waits meanwhile.
    void answerLater(std::optional<const char*> button) {
        QTimer::singleShot(30, &window, [this, button] {
            ModalOverlay* open = overlay();
            if (!open) return;
            const auto text = [open](const char* name) {
                auto* block = open->findChild<PlainTextBlock*>(name);
                return block ? block->text() : QString();
            };
            auto* confirm = open->findChild<DialogButton*>("dialog-confirm");
            seen = SeenDialog{text("dialog-title"), text("dialog-message"), confirm->text(), confirm->fill()};
            if (button)
                open->findChild<DialogButton*>(*button)->click();
            else
                open->finish();
        });
    }

    std::shared_ptr<FaultyPreferencesStore> preferences = std::make_shared<FaultyPreferencesStore>(file, log);
    QWidget window;
    std::optional<SeenDialog> seen;
};

TEST_F(CloudConsentTest, StoredConsentIsAnsweredWithoutADialog) {
    storeRaw(prefs::cloudConsented.key, true);
    answerLater("dialog-cancel");
    EXPECT_TRUE(testing::runTask(ensureCloudConsent(&window, preferences)));
    testing::runTask(testing::suspendFor(60));
    EXPECT_FALSE(seen) << "no dialog was shown";
}

TEST_F(CloudConsentTest, TheDialogAsksAndOnlyEnableStoresTheConsent) {
    const struct {
        const char* name;
        std::optional<const char*> button;
        bool consented;
    } cases[] = {
        {"enable", "dialog-confirm", true},
        {"cancel", "dialog-cancel", false},
        {"tap beside", std::nullopt, false},
    };
    for (const auto& c : cases) {
        QSettings(file, QSettings::IniFormat).remove(prefs::cloudConsented.key);
        seen.reset();
        answerLater(c.button);
        EXPECT_EQ(testing::runTask(ensureCloudConsent(&window, preferences)), c.consented) << c.name;
        ASSERT_TRUE(seen) << c.name;
        EXPECT_EQ(seen->title, "Enable cloud processing?");
        EXPECT_EQ(seen->message, capturetexts::cloudConsentMessage);
        EXPECT_EQ(seen->confirmLabel, "Enable");
        EXPECT_NE(seen->confirmFill, VellisColors::destructive()) << "not a destructive question";
        EXPECT_EQ(cloudConsented(*preferences), c.consented) << c.name;
        EXPECT_EQ(storedRaw(prefs::cloudConsented.key).isValid(), c.consented) << c.name;
    }
}

TEST_F(CloudConsentTest, TheOfferAnswersTrueOnlyForTurnOnAndStoresNothing) {
    const struct {
        const char* name;
        std::optional<const char*> button;
        bool accepted;
    } cases[] = {
        {"turn on", "dialog-confirm", true},
        {"cancel", "dialog-cancel", false},
        {"tap beside", std::nullopt, false},
    };
    for (const auto& c : cases) {
        seen.reset();
        answerLater(c.button);
        EXPECT_EQ(testing::runTask(offerCloudProcessing(&window)), c.accepted) << c.name;
        ASSERT_TRUE(seen) << c.name;
        EXPECT_EQ(seen->title, "Turn on cloud processing?");
        EXPECT_EQ(seen->message, capturetexts::cloudOfferMessage);
        EXPECT_EQ(seen->confirmLabel, "Turn on");
        EXPECT_NE(seen->confirmFill, VellisColors::destructive());
    }
    EXPECT_FALSE(storedRaw(prefs::cloudConsented.key).isValid());
    EXPECT_FALSE(storedRaw(prefs::cloudOfferShown.key).isValid());
}

TEST_F(CloudConsentTest, FlagsAreFalseWhenAbsentAndNeverInviteAnOfferWhenUnreadable) {
    const struct {
        const char* name;
        std::optional<QVariant> stored;
        bool unreadable;
        bool consented;
        bool offerShown;
    } cases[] = {
        {"absent", std::nullopt, false, false, false},
        {"stored", true, false, true, true},
        {"not a bool", QString("yes"), false, false, true},
        {"unreadable", true, true, false, true},
    };
    for (const auto& c : cases) {
        QSettings(file, QSettings::IniFormat).clear();
        if (c.stored) {
            storeRaw(prefs::cloudConsented.key, *c.stored);
            storeRaw(prefs::cloudOfferShown.key, *c.stored);
        }
        preferences->failReads = c.unreadable;
        EXPECT_EQ(cloudConsented(*preferences), c.consented) << c.name;
        EXPECT_EQ(cloudOfferShown(*preferences), c.offerShown) << c.name;
    }

    preferences->failReads = false;
    QSettings(file, QSettings::IniFormat).clear();
    setCloudConsented(*preferences);
    setCloudOfferShown(*preferences);
    EXPECT_TRUE(cloudConsented(*preferences));
    EXPECT_TRUE(cloudOfferShown(*preferences));

    // A store that cannot be written keeps asking, and nothing fails outward.
    QSettings(file, QSettings::IniFormat).clear();
    preferences->failWrites = true;
    answerLater("dialog-confirm");
    EXPECT_TRUE(testing::runTask(ensureCloudConsent(&window, preferences)));
    EXPECT_FALSE(cloudConsented(*preferences));
}

}  // namespace
}  // namespace vellis
