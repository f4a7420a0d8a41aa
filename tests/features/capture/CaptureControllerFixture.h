#pragma once

#include "ManualClock.h"
#include "PrivateAppDataFolder.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "base/framework/EventLog.h"
#include "base/framework/PreferencesStore.h"
#include "base/framework/ProviderContainer.h"
#include "core/data/notes/NoteRepository.h"
#include "core/pipeline/models/ModelHost.h"
#include "doubles/FakeChannelHost.h"
#include "doubles/FakeNotificationSink.h"
#include "doubles/InMemorySecretStore.h"
#include "doubles/ScriptedAudioRecorder.h"
#include "fakes/FakeSpeechBackend.h"
#include "fakes/ScriptedLlmRuntime.h"
#include "features/capture/CaptureController.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/notes/providers/OpenNoteStore.h"
#include "platform/channels/DesktopChannelHost.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vellis::testing {

// 16 kHz mono PCM: a square wave loud enough to count as voice, or silence.
QByteArray voicedPcm(double seconds);
QByteArray silentPcm(double seconds);
// The bytes cut into chunks of the given size, as a microphone delivers them.
QList<QByteArray> chunksOf(const QByteArray& pcm, int chunkBytes = 32'000);
// A text of n distinct words.
QString wordsText(int count, const QString& stem = QStringLiteral("word"));

// Channels as the host answers them, recorded by a FakeChannelHost; the AAC encoder can be the
// program's own desktop one instead, which really encodes.
class CaptureChannelHost final : public ChannelHost {
public:
    QCoro::Task<QVariant> handle(QString channel, MethodCall call) override;

    std::shared_ptr<FakeChannelHost> fake = std::make_shared<FakeChannelHost>();
    bool realEncoder = false;
    // When set, answers every device-statistics read, evaluated when the host takes the call.
    std::function<QVariant()> deviceStats;
    // When set, answers the recording and processing channels (the calls are still recorded).
    std::shared_ptr<ChannelHost> desktop;

private:
    DesktopChannelHost _desktop;
};

// A capture controller on a manual clock over the real note store on a SQLCipher file in a
// private application folder, with a scripted microphone, a fake host behind the channels, fake
// notifications and, for the models, the speech fakes and the scripted language-model runtime.
class CaptureControllerFixture : public ::testing::Test {
protected:
    CaptureControllerFixture();
    ~CaptureControllerFixture() override;

    // The model files of the current settings, so the models count as downloaded.
    void placeModels();

    CaptureSettingsController& settings();
    FakeChannelHost& channels() { return *host->fake; }
    QStringList recordingCalls() {
        return channels().methodsCalledOn(QStringLiteral("app.vellis/recording"));
    }

    void begin(std::optional<QString> notebookId = std::nullopt);
    void stop();
    // Delivers every scripted chunk of the recording begun last (on the recorder's real timer).
    void deliverAll();
    // Processes events until the condition holds; false after timeoutMs.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10'000);

    QList<Note> allNotes();
    std::optional<Note> note(const QString& id);
    QStringList pendingRawFiles() const;
    QStringList keptRecordings() const;
    // The event log's lines of one event.
    QStringList logged(const QString& event);
    // Starts the note store afresh on the same database file, as the program's next start does.
    void restartNoteStore();

    PrivateAppDataFolder appData;  // first: every file the capture writes lies in it
    TempFolder folder;
    ManualClock clock{1'709'453'100'000};
    EventLog log{clock};
    std::shared_ptr<CaptureChannelHost> host = std::make_shared<CaptureChannelHost>();
    std::shared_ptr<RecorderScript> script = std::make_shared<RecorderScript>();
    FakeSpeechBackend speech;
    std::shared_ptr<ScriptedLlmRuntime> runtime = std::make_shared<ScriptedLlmRuntime>();
    std::shared_ptr<FakeNotificationSink> notifications = std::make_shared<FakeNotificationSink>();
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::shared_ptr<PreferencesStore> preferences;
    // Recognisers of the program itself instead of the speech fakes.
    SpeechRecognizerFactory recognizers;
    // A language-model runtime of the program itself instead of the scripted one.
    std::shared_ptr<LlmRuntime> llmRuntime;
    // A fetcher of model files and the host it fetches from instead of the fake that writes them.
    std::shared_ptr<ModelFileFetcher> modelFetcher;
    std::optional<ModelHost> modelHost;
    // The model files' load check: scripted (every file loads) unless a test gives a real one.
    std::shared_ptr<ScriptedLoadProbe> scriptedProbe = std::make_shared<ScriptedLoadProbe>();
    std::shared_ptr<ModelLoadProbe> loadProbe;

    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<OpenNoteStore> store;
    std::shared_ptr<CaptureController> capture;

private:
    void startContainer();
    void closeContainer();

    std::shared_ptr<ChannelHost> _previousHost;
};

}  // namespace vellis::testing
