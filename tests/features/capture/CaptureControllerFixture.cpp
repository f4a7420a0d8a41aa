/*
 * Sets up and takes down the surroundings of one capture controller, and gives the tests their
 * helpers. The constructor installs the channel host, opens the log and preferences and then
 * builds a provider container whose overrides lead to the fakes; the destructor undoes this in
 * reverse. Tests change the shared script and fakes, call begin and wait on real events, while the
 * controller's own time moves only through the manual clock. Coroutines are run to their end with
 * runTask, so a test body reads as plain sequential code.
 */
#include "CaptureControllerFixture.h"

#include "base/framework/AppPaths.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelHost.h"
#include "features/capture/microphone/InputDevicesProvider.h"
#include "features/capture/notifications/CaptureNotifications.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "platform/audio/AudioFormat.h"
#include "platform/channels/ChannelMessenger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QtEndian>

namespace vellis::testing {

// The sign flips every 8 samples, so a period is 16 samples, or 1,000 Hz at 16 kHz. One second
// gives 16,000 samples and 32,000 bytes. The buffer may start uninitialised because the loop
// writes each sample.
QByteArray voicedPcm(double seconds) {
    const qsizetype samples = qsizetype(seconds * audio::kSampleRate);
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < samples; ++i)
        qToLittleEndian(qint16((i / 8) % 2 ? 1000 : -1000), pcm.data() + 2 * i);
    return pcm;
}

QByteArray silentPcm(double seconds) {
    // The cast comes before the doubling, so a fraction of a sample is dropped and the byte count
    // stays even.
    return QByteArray(qsizetype(seconds * audio::kSampleRate) * 2, '\0');
}

QList<QByteArray> chunksOf(const QByteArray& pcm, int chunkBytes) {
    QList<QByteArray> chunks;
    // The last chunk is shorter when the size doesn't divide evenly, and empty audio gives no
    // chunks. chunkBytes must be above zero, or the offset would never advance.
    for (qsizetype offset = 0; offset < pcm.size(); offset += chunkBytes)
        chunks.append(pcm.mid(offset, chunkBytes));
    return chunks;
}

// Numbering makes the words distinct: a count of 3 gives "word0 word1 word2", and 0 gives an empty
// text.
QString wordsText(int count, const QString& stem) {
    QStringList words;
    for (int i = 0; i < count; ++i) words.append(stem + QString::number(i));
    return words.join(QLatin1Char(' '));
}

// Sends a call to the first answerer that is switched on, and otherwise to the fake. The branches
// that bypass the fake add the call to its list themselves, so tests can query one record whoever
// answered. Channel and call are taken by value because they must survive the suspensions.
QCoro::Task<QVariant> CaptureChannelHost::handle(QString channel, MethodCall call) {
    if (deviceStats && channel == QLatin1String("app.vellis/device_stats")) {
        fake->calls.append(FakeChannelHost::Call{channel, call.method, call.arguments});
        // Read before the delay, so a change made while the answer is under way doesn't alter it.
        const QVariant answer = deviceStats();
        co_await suspendFor(fake->answerDelayMs);
        co_return answer;
    }
    if (desktop && (channel == QLatin1String("app.vellis/recording") ||
                    channel == QLatin1String("app.vellis/processing"))) {
        fake->calls.append(FakeChannelHost::Call{channel, call.method, call.arguments});
        co_return co_await desktop->handle(channel, call);
    }
    if (realEncoder && channel == QLatin1String("app.vellis/audio_encoder")) {
        fake->calls.append(FakeChannelHost::Call{channel, call.method, call.arguments});
        co_return co_await _desktop.handle(channel, call);
    }
    co_return co_await fake->handle(channel, call);
}

// The previous host is remembered first, so the destructor can put it back for whatever runs next
// in the same process.
CaptureControllerFixture::CaptureControllerFixture() : _previousHost(ChannelMessenger::host()) {
    ChannelMessenger::installHost(host);
    // The log has to be open before the preferences store, which is given a reference to it.
    runTask(log.init(folder.path()));
    preferences = std::make_shared<PreferencesStore>(folder.file("preferences.ini"), log);
    script->devices = {InputDevice{QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"),
                                   QStringLiteral("Built-in Microphone"), InputDeviceKind::builtIn}};
    // Answers come later on real timers, as the platform's would, but soon.
    script->answerDelayMs = 2;
    // Chunks follow each other in real milliseconds while the manual clock stands still. Audio
    // length and elapsed time are therefore independent: 20 seconds of audio can arrive with
    // elapsed still at zero.
    script->chunkIntervalMs = 1;
    channels().answerDelayMs = 2;
    notifications->answerDelayMs = 2;
    runtime->answerDelayMs = 2;
    startContainer();
}

CaptureControllerFixture::~CaptureControllerFixture() {
    // The container goes first, so work that is still winding down finds this test's host and not
    // the previous one.
    closeContainer();
    ChannelMessenger::installHost(_previousHost);
}

// All overrides are set before the first provider is read at the end, so nothing is built on the
// program's real services.
void CaptureControllerFixture::startContainer() {
    container = std::make_unique<ProviderContainer>();
    container->overrideWith(secretStoreProvider, std::static_pointer_cast<SecretStore>(secrets));
    container->overrideWith(preferencesStoreProvider, preferences);
    container->overrideWith(
        dbPathProvider,
        std::function<QCoro::Task<QString>(Ref&)>(
            [path = folder.file("data/vellis.db")](Ref&) -> QCoro::Task<QString> { co_return path; }));
    // The recorder shares the script with the test, which can therefore change devices, chunks or
    // failures after the container has started.
    container->overrideWith(audioRecorderFactoryProvider,
                            std::make_shared<AudioRecorderFactory>(ScriptedAudioRecorder::factory(script)));
    container->overrideWith(notificationSinkProvider,
                            std::static_pointer_cast<NotificationSink>(notifications));
    // The optional members are looked at when this function runs, and each one left null falls
    // back to its fake. The result points into the fixture (clock, modelHost, log), so it must not
    // be used after the fixture is gone.
    container->overrideWith(
        modelServiceDependenciesProvider,
        std::function<std::shared_ptr<ModelServiceDependencies>(Ref&)>([this](Ref&) {
            auto deps = std::make_shared<ModelServiceDependencies>();
            deps->runtime = llmRuntime ? llmRuntime : std::shared_ptr<LlmRuntime>(runtime);
            deps->recognizers = recognizers ? recognizers : speech.factory();
            deps->fetcher = modelFetcher
                                ? modelFetcher
                                : std::shared_ptr<ModelFileFetcher>(std::make_shared<FakeModelFileFetcher>());
            deps->files =
                offlineModelFileGate(loadProbe ? loadProbe : std::shared_ptr<ModelLoadProbe>(scriptedProbe));
            deps->host = modelHost ? &*modelHost : &ModelHost::builtIn();
            deps->clock = &clock;
            deps->logEvent = [this](const QString& event, const QString& detail) { log.log(event, detail); };
            return deps;
        }));
    container->overrideWith(captureControllerProvider,
                            std::function<std::shared_ptr<CaptureController>(Ref&)>([this](Ref& ref) {
                                // One manual clock fills both clock places, so a single advance
                                // moves everything the controller times by either.
                                return makeCaptureController(ref, CaptureEnvironment{&clock, &clock, &log});
                            }));
    store = runTask(container->future(noteStoreProvider));
    capture = container->read(captureControllerProvider);
}

// The fixture's own references are dropped before the container closes, so they don't keep the
// controller or the store alive. A container that is already gone is accepted.
void CaptureControllerFixture::closeContainer() {
    capture.reset();
    store.reset();
    if (container) container->close();
    // Lets chains still running wind down before the folders go.
    processEvents(5);
    container.reset();
    processEvents(2);
}

// Replaces store and capture, so references taken earlier are stale. Clock, fakes, preferences and
// the database file carry over.
void CaptureControllerFixture::restartNoteStore() {
    closeContainer();
    startContainer();
}

// The speech model follows the current settings, so a test that changes it must do so first. The
// language model is the e2b file whatever the settings say.
void CaptureControllerFixture::placeModels() {
    installModelFile(speechModelPath(asrModelName(settings().state().asrModel)));
    installModelFile(desktopLlmPath(llmSpec(LlmModel::e2b).fileName));
}

CaptureSettingsController& CaptureControllerFixture::settings() {
    return *container->read(captureSettingsProvider);
}

void CaptureControllerFixture::begin(std::optional<QString> notebookId) {
    // Without this reset a second recording would start with the first one's count, and deliverAll
    // could return before any new chunk had come.
    script->chunksDelivered = 0;
    runTask(capture->begin(std::move(notebookId)));
}

void CaptureControllerFixture::stop() {
    runTask(capture->stop());
}

void CaptureControllerFixture::deliverAll() {
    // A failed assertion here ends only this helper, and the test body goes on. With no chunks
    // scripted it returns at once.
    ASSERT_TRUE(waitUntil([this] { return script->chunksDelivered >= script->chunks.size(); }));
}

// The condition is tested before any event is processed, so one that already holds returns at
// once. The limit is real time, not the manual clock's.
bool CaptureControllerFixture::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QList<Note> CaptureControllerFixture::allNotes() {
    return runTask(store->repositories.notes->getAllNotes(true, NoteSort::dateCreated));
}

std::optional<Note> CaptureControllerFixture::note(const QString& id) {
    return runTask(store->repositories.notes->getNote(id));
}

// A folder that doesn't exist also gives an empty list.
QStringList CaptureControllerFixture::pendingRawFiles() const {
    return QDir(pendingSourceDir(appDataDir())).entryList({QStringLiteral("*.pcm")}, QDir::Files);
}

QStringList CaptureControllerFixture::keptRecordings() const {
    return QDir(keptAudioDir(appDataDir())).entryList(QDir::Files, QDir::Name);
}

QStringList CaptureControllerFixture::logged(const QString& event) {
    // Writes still on their way must reach the file first, or the newest lines would be missing.
    log.waitForWrites();
    const QString text = QString::fromUtf8(readFileBytes(folder.file(EventLog::currentFileName)));
    QStringList lines;
    // The event is the second field between spaces and must match whole, so an event that merely
    // starts with the same letters is left out.
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        if (line.section(u' ', 1, 1) == event) lines << line;
    return lines;
}

}  // namespace vellis::testing
