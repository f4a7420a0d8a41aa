#include "base/framework/PreferencesStore.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "features/account/providers/AudioBackupProvider.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/notes/player/RecordingSourcesProvider.h"

#include "ManualClock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

// The recording backup with a phase the test sets and a restore that answers after a real wait.
class ScriptedBackup : public AudioBackupController {
public:
    ScriptedBackup() : AudioBackupController(Services{}) {}
    void showPhase(AudioBackupPhase phase) { setState({phase}); }
    QCoro::Task<std::optional<QString>> downloadFor(Note note) override {
        restored << note.id;
        co_await testing::suspendFor(10);
        co_return QStringLiteral("/cache/") + note.id;
    }
    QStringList restored;
};

TEST(RecordingSources, BackupFactsFollowTheBackupPhaseAndTheKeepRecordingsSetting) {
    testing::TempFolder folder;
    testing::ManualClock clock;
    EventLog log{clock};
    ProviderContainer container;
    container.overrideWith(preferencesStoreProvider,
                           std::make_shared<PreferencesStore>(folder.file("preferences.ini"), log));
    auto backup = std::make_shared<ScriptedBackup>();
    container.overrideWith<AudioBackupController>(audioBackupControllerProvider, backup);

    const RecordingSources sources = recordingSourcesFrom(container);
    EXPECT_EQ(sources.backupFacts->state(), (BackupFacts{false, true, false}));
    backup->showPhase(AudioBackupPhase::overCap);
    EXPECT_EQ(sources.backupFacts->state(), (BackupFacts{true, true, true}));
    container.read(captureSettingsProvider)->setKeepSourceAudio(false);
    EXPECT_EQ(sources.backupFacts->state(), (BackupFacts{true, false, true}));
    backup->showPhase(AudioBackupPhase::idle);
    EXPECT_EQ(sources.backupFacts->state(), (BackupFacts{true, false, false}));

    Note note;
    note.id = "n1";
    EXPECT_EQ(testing::runTask(sources.download(note)), "/cache/n1");
    EXPECT_EQ(backup->restored, QStringList{"n1"});
    // A recording path from another device that points outside the app's folders is no file here.
    note.audioPath = folder.file("elsewhere.m4a");
    testing::writeFileBytes(*note.audioPath, "audio");
    EXPECT_EQ(sources.localPath(note), std::nullopt);
}

}  // namespace
}  // namespace vellis
