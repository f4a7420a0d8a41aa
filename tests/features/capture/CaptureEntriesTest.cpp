#include "PreferencesFileTest.h"
#include "QtPrinting.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "doubles/FaultyPreferencesStore.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/capture/LeaveHintController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vellis {
namespace {

NewNoteTarget targetIn(const QString& notebookId) {
    NewNoteTarget target;
    target.notebookId = notebookId;
    return target;
}

TEST(CaptureInPaneTest, TheLastRequestWinsAndReopenCarriesNoTarget) {
    ProviderContainer container;
    const auto inPane = container.read(captureInPaneProvider);
    EXPECT_EQ(inPane->state(), std::nullopt);

    inPane->start(targetIn("a"));
    inPane->start(targetIn("b"));
    EXPECT_EQ(inPane->state(), (CaptureInPaneRequest{false, targetIn("b")}));

    inPane->clear();
    EXPECT_EQ(inPane->state(), std::nullopt);
    inPane->reopen();
    EXPECT_EQ(inPane->state(), (CaptureInPaneRequest{true, std::nullopt}));

    EXPECT_FALSE(container.read(captureScreenActiveProvider)->state());
}

class LeaveHintTest : public testing::PreferencesFileTest {
protected:
    LeaveHintTest() { container.overrideWith<PreferencesStore>(preferencesStoreProvider, store); }

    std::shared_ptr<FaultyPreferencesStore> store = std::make_shared<FaultyPreferencesStore>(file, log);
    ProviderContainer container;
};

TEST_F(LeaveHintTest, WasShownAnswersTrueWhenTheStoreCannotSay) {
    const struct {
        const char* name;
        std::optional<QVariant> stored;
        bool unreadable;
        bool expected;
    } cases[] = {
        {"absent", std::nullopt, false, false},
        {"stored false", false, false, false},
        {"stored true", true, false, true},
        {"not a bool", QString("seen"), false, true},
        {"unreadable store", true, true, true},
        {"unreadable store, nothing stored", std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        QSettings(file, QSettings::IniFormat).remove(prefs::captureLeaveHintSeen.key);
        if (c.stored) storeRaw(prefs::captureLeaveHintSeen.key, *c.stored);
        store->failReads = c.unreadable;
        const auto hint = container.read(leaveHintProvider);
        EXPECT_EQ(hint->wasShown(), c.expected) << c.name;
        EXPECT_FALSE(hint->state()) << c.name;
    }
}

TEST_F(LeaveHintTest, MarkShownShowsAtOnceAndStoresEvenIfTheWriteFails) {
    const auto hint = container.read(leaveHintProvider);
    QSignalSpy changed(hint.get(), &StateNotifier::changed);
    hint->markShown();
    EXPECT_TRUE(hint->state());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(storedRaw(prefs::captureLeaveHintSeen.key).toBool());
    EXPECT_TRUE(hint->wasShown());

    QSettings(file, QSettings::IniFormat).remove(prefs::captureLeaveHintSeen.key);
    store->failWrites = true;
    LeaveHintController unwritable(store);
    unwritable.markShown();
    EXPECT_TRUE(unwritable.state());
    EXPECT_FALSE(unwritable.wasShown());
}

}  // namespace
}  // namespace vellis
