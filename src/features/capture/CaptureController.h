#pragma once

#include "base/framework/CaptureGeneration.h"
#include "base/framework/Clock.h"
#include "base/framework/EventLog.h"
#include "base/framework/Provider.h"
#include "base/framework/StateHolder.h"
#include "base/framework/TimerFactory.h"
#include "core/data/model/NoteBlock.h"
#include "core/data/model/NoteStyle.h"
#include "core/pipeline/audio/AsyncEvent.h"
#include "core/pipeline/audio/PcmFramer.h"
#include "features/capture/CaptureLevels.h"
#include "features/capture/CaptureState.h"
#include "features/capture/bridges/DeviceStats.h"
#include "features/capture/microphone/MicrophoneChoice.h"
#include "features/capture/shaping/ShapedText.h"
#include "platform/recorder/AudioRecorder.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <set>

class QTemporaryDir;

namespace vellis {

class GemmaService;
class LiveChunkPath;
class MediaSource;
class ModelService;
class NoteRepository;
class NotebookRepository;
class SyncHousekeeping;
class TrashRepository;
class VersionRepository;
class PendingRawAudio;
class ProviderContainer;
class RecordingService;
class Ref;
class TranscriptStitcher;
class TranscriptionQueue;
class CloudProcessing;
class SyncApiException;
class ZovCancelToken;
struct CaptureSettings;
struct CloudProcessingResult;
struct Note;
struct PromptSettings;

// What the controller reads the time from, waits with and records its diagnostics in.
struct CaptureEnvironment {
    const Clock* clock = &SystemClock::instance();
    TimerFactory* timers = &QtTimerFactory::instance();
    EventLog* log = &EventLog::shared();
};

// Where an imported file goes and how it is read.
struct AudioImportOptions {
    std::optional<QString> notebookId;  // none: the first notebook
    std::optional<QString> folderId;
    bool forceLocal = false;  // processed on the device whatever the cloud settings say
    bool isVideo = false;     // the file is a video even when its extension does not say so (".mp4")
};

// How a note is shaped again from what it holds.
struct RegenerationRequest {
    bool recordHistory = false;  // store the note's present form as a version first
    NoteStyle style = NoteStyle::outline;
    bool summaryOnly = false;  // only the summary, from the note's own text
};

// The one capture of the program: records, transcribes and saves one note at a time and shows
// its progress as one CaptureState, replaced whole.
//
// Every operation runs on the main thread as one chain of awaited steps. A chain takes the
// generation when it starts and, after each wait that precedes a write, stops silently when a
// newer capture or a discard has moved it on. The operations are spread over files by area:
// CaptureControllerBegin.cpp (starting), CaptureControllerMicrophone.cpp (choosing and opening
// the microphone), CaptureControllerLive.cpp (the audio path and the live transcript),
// CaptureControllerRunning.cpp (the tick, pause, the indicator, cancel and discard),
// CaptureControllerStop.cpp (stopping and the kept recording), CaptureControllerDeferral.cpp
// (saving for later), CaptureControllerShaping.cpp (shaping the transcript into the note),
// CaptureControllerFinish.cpp (the two finishes), CaptureControllerImport.cpp (importing audio
// and video files), CaptureControllerImportCloud.cpp (imports on the cloud road),
// CaptureControllerCloud.cpp (the cloud road: upload, transcription, structuring, fall-backs)
// and CaptureControllerRegenerate.cpp (shaping a stored note again).
class CaptureController : public StateHolder<CaptureState>,
                          public std::enable_shared_from_this<CaptureController> {
public:
    // Reads the entries it works with (settings, repository, model service, bridges) from the
    // container when it needs them, so it always works with the current ones.
    explicit CaptureController(ProviderContainer& container, CaptureEnvironment environment = {});
    ~CaptureController() override;

    // --- Starting and running a recording ---

    // Starts a recording into a new pending note; completes when it records or has failed.
    QCoro::Task<> begin(std::optional<QString> notebookId = std::nullopt,
                        std::optional<QString> folderId = std::nullopt);
    QCoro::Task<> pause();
    QCoro::Task<> resume();
    const CaptureState& setStyle(NoteStyle style);
    // From the mini bar, the indicator or the maximum length while away: the capture goes on in
    // the background and posts a notification when it ends.
    QCoro::Task<> stopFromBackground();
    // Stops timers, microphone and indicator and drops the pending raw audio and queued segments;
    // the state, the generation and the note stay as they are.
    QCoro::Task<> cancel();
    // Abandons the capture and deletes the note it made.
    QCoro::Task<> discard();

    // --- Stopping and finishing ---

    // Ends a recording. A second call while one stop runs does nothing.
    QCoro::Task<> stop();
    // Saves the recording to be processed later; only for a note this capture made.
    QCoro::Task<> deferProcessing();
    void markBackgrounded() { _backgrounded = true; }
    void clearBackgrounded() { _backgrounded = false; }

    // --- Importing ---

    // Turns an audio or video file into a new note, or transcribes a note's recording again
    // (redoNoteId); completes when the import has ended, with its outcome in the state.
    QCoro::Task<> importAudio(QString mediaPath, std::optional<QString> redoNoteId = std::nullopt,
                              AudioImportOptions options = {});
    // Finishes on the device the note a cloud refusal left pending (too long, too large, busy).
    QCoro::Task<> retryImportOnDevice();

    // --- Regeneration ---

    // Shapes a stored note again (another style, a fresh result, or only its summary); never
    // creates or deletes a note, and a failure leaves it as it was.
    QCoro::Task<> regenerate(QString noteId, RegenerationRequest request = {});

    bool isRecording() const { return state().stage == CaptureStage::recording; }
    bool isProcessing() const { return stageIsProcessing(state().stage); }
    // The running capture goes the cloud path.
    bool viaCloud() const { return _viaCloud; }
    // The capture made its own pending note; only such a note is deleted when it is discarded
    // or fails, and only it can be saved for later.
    bool createdNote() const { return _createdNote; }
    // A finished note is transcribed again: it keeps its title and is not marked pending.
    bool retranscribing() const { return _retranscribing; }
    // The input level meter the capture view draws.
    const CaptureLevels& levels() const { return _levels; }

    // Every start and every abort of a capture moves it on, so that chains of an older capture
    // stop before they write.
    quint64 generation() const { return _generation.current(); }

    // Runs when the provider entry is disposed: lets go of whatever a capture still holds.
    void cleanUp();

private:
    // The loading of the on-device models for one capture, which several steps wait for.
    struct ModelLoad {
        bool isSettled = false;
        AsyncEvent settled;
    };
    // The recording a stop turned into a kept file. The raw file stays in the pending folder
    // until the kept file is on the note, so a recording is never without a copy.
    struct KeptRecording {
        QString rawPath;
        std::optional<QString> path;  // none: nothing was kept (no audio, or writing it failed)
        std::optional<qint64> durationMs;
    };
    // One stop sequence: its generation, its note and what it holds.
    struct StopRun {
        quint64 generation = 0;
        std::optional<QString> noteId;
        std::shared_ptr<NoteRepository> repository;
        std::optional<KeptRecording> kept;  // finalised and not yet on the note
        qint64 tailDrainMs = 0;
    };
    // One import: its generation, its note and the files it made.
    struct ImportRun {
        quint64 generation = 0;
        QString path;  // the file being imported; the extracted sound once a video is taken apart
        std::optional<QString> redoNoteId;
        std::optional<qint64> knownDurationMs;  // a redone note's stored length
        bool isVideo = false;
        std::optional<QString> noteId;
        std::shared_ptr<NoteRepository> repository;
        std::optional<QString> keptCopy;
        bool copyAttached = false;           // the kept copy is on the note
        std::optional<QString> decodedWav;   // made by the import, deleted once fed
        std::shared_ptr<MediaSource> media;  // the file, probed once; its decoding goes on from there
    };
    // What an unfinished begin has made, to undo when a discard or a newer capture overtakes it.
    struct BeginProgress {
        std::optional<QString> noteId;
        bool indicatorStarted = false;
        bool streamStarted = false;
    };

    bool isStale(quint64 generation) const { return _generation.isStale(generation); }
    std::shared_ptr<AudioRecorder> recorder() const { return _recorder; }
    void update(const CaptureStateUpdate& change) { setState(state().copyWith(change)); }
    ProviderContainer& container() const;
    const CaptureSettings& settings() const;
    QCoro::Task<std::shared_ptr<NoteRepository>> noteRepository() const;
    QCoro::Task<std::shared_ptr<NotebookRepository>> notebookRepository() const;
    QCoro::Task<std::shared_ptr<TrashRepository>> trashRepository() const;
    QCoro::Task<std::shared_ptr<VersionRepository>> versionRepository() const;
    QCoro::Task<std::shared_ptr<SyncHousekeeping>> syncHousekeeping() const;

    // Starting (CaptureControllerBegin.cpp).
    quint64 resetForNewCapture(const std::optional<QString>& notebookId,
                               const std::optional<QString>& folderId);
    void decideRoad();
    QCoro::Task<> makePlaceholder(quint64 generation, BeginProgress& progress);
    QCoro::Task<QString> defaultNotebookId();
    QCoro::Task<> readStartStats(quint64 generation);
    QCoro::Task<> startIndicatorAndMicrophone(quint64 generation, BeginProgress& progress);
    QCoro::Task<> abandonBegin(quint64 generation, BeginProgress progress);
    void failBeforeNote(const QString& message, const std::optional<QString>& title = std::nullopt);
    void setupSourceSink(const QString& noteId);
    void discardSourceAudio();
    void pinModels();
    void releaseModels();
    void startModelLoad();
    QCoro::Task<> runModelLoad(std::shared_ptr<ModelService> models, std::shared_ptr<ModelLoad> load,
                               bool speechOnly);
    QCoro::Task<> waitForModelLoad();

    // The microphone (CaptureControllerMicrophone.cpp).
    QCoro::Task<> resolveMic();
    QCoro::Task<> openMicStream(quint64 generation, BeginProgress& progress);
    QCoro::Task<> startMicStream(quint64 generation, BeginProgress& progress);
    void cancelMicSubscription();
    QCoro::Task<> resetRecorder();
    QCoro::Task<> checkMicRoute(quint64 generation);

    // The audio path and the live transcript (CaptureControllerLive.cpp).
    void setupPipeline();
    void onAudioChunk(const QByteArray& chunk);
    void onMeteredChunk(const QByteArray& chunk);
    void onMicStreamError(const QString& message, quint64 generation);
    QCoro::Task<> failMicStream(QString message, quint64 generation);
    QCoro::Task<QString> spillSegment(QByteArray pcm);
    QCoro::Task<QString> transcribeSegment(QString path);
    QString privateTempFolder();
    void onChunkResult(const QString& text);
    void ensureRevealTimer();
    void revealTick();
    void dropQueue();

    // The tick, pause and the indicator (CaptureControllerRunning.cpp).
    void startTimer();
    void onTick();
    void maybeSilenceWarning();
    QCoro::Task<> sampleDevice(quint64 generation);
    void handleRecordingAction(const QString& action);
    QCoro::Task<> deleteCurrentNote();

    // Stopping (CaptureControllerStop.cpp).
    bool isStopRunning() const;
    QCoro::Task<> stopGuarded();
    QCoro::Task<> stopRecording();
    QCoro::Task<> runStopSteps(StopRun& run);
    QCoro::Task<> finalizeInto(StopRun& run);
    QCoro::Task<KeptRecording> finalizeSourceAudio();
    QCoro::Task<> keepRecordingOnNote(StopRun& run);
    QCoro::Task<> settleAbandoned(StopRun& run);
    QCoro::Task<> salvageRecording(StopRun& run);
    QCoro::Task<> drainQueue(StopRun& run);

    // Saving for later (CaptureControllerDeferral.cpp).
    QCoro::Task<> saveDeferred(StopRun& run);
    QCoro::Task<> persistDeferred(quint64 generation);

    // Shaping (CaptureControllerShaping.cpp).
    QCoro::Task<> shapeAndUpdate(std::shared_ptr<NoteRepository> repository, quint64 generation,
                                 qint64 tailDrainMs);
    QCoro::Task<QString> composeInitialTitle(GemmaService& shaper, QString shaped, QString parsedTitle,
                                             QList<NoteBlock> blocks, QString summaryTitle,
                                             quint64 generation);
    // Structures `text` with the draft streamed into the state, then summarizes it when asked;
    // nothing once the run is stale.
    QCoro::Task<std::optional<ShapedText>> structureAndSummarize(GemmaService& shaper, QString text,
                                                                 NoteStyle style, PromptSettings prompts,
                                                                 bool summarize, quint64 generation);

    // Importing (CaptureControllerImport.cpp).
    QCoro::Task<> runImport(ImportRun& run, const AudioImportOptions& options);
    QCoro::Task<> makeImportPlaceholder(ImportRun& run, const AudioImportOptions& options);
    QCoro::Task<> takeNoteToRedo(ImportRun& run);
    QCoro::Task<std::optional<QString>> extractVideoAudio(QString path, quint64 generation);
    QCoro::Task<std::optional<QString>> copyImportedAudioFile(QString path);
    QCoro::Task<> keepImportedCopy(ImportRun& run);
    QCoro::Task<> settleAbandonedCopy(ImportRun& run);
    QCoro::Task<QString> decodeImport(ImportRun& run);
    QCoro::Task<> feedWavFile(QString wavPath, quint64 generation);
    QCoro::Task<QString> transcribePcm(QByteArray pcm);
    void releaseExtractedTemp();

    // Importing on the cloud road (CaptureControllerImportCloud.cpp).
    QCoro::Task<> importViaCloud(ImportRun& run);
    void signalImportTooLong();
    void signalImportTooLarge();

    // Finishing (CaptureControllerFinish.cpp).
    void finishDone(const std::optional<QString>& noteId, const QString& title);
    void finishError(const QString& message, const std::optional<QString>& title = std::nullopt);
    QCoro::Task<> cleanUpPlaceholder(QString noteId);
    static QCoro::Task<> deleteFileQuietly(std::optional<QString> path);

    // The cloud road (CaptureControllerCloud.cpp).
    bool useCloud() const;
    std::shared_ptr<CloudProcessing> cloudProcessing() const;
    QCoro::Task<> stopForCloud(StopRun& run);
    QCoro::Task<> cloudProcess(std::optional<qint64> durationMs, QString path,
                               std::shared_ptr<NoteRepository> repository, quint64 generation);
    QCoro::Task<> structureViaCloud(std::optional<nlohmann::ordered_json> transcribeStats, QString noteId,
                                    std::shared_ptr<NoteRepository> repository, quint64 generation,
                                    QString transcript, qint64 uploadBytes, qint64 uploadMs);
    QCoro::Task<> cloudFallback(std::shared_ptr<NoteRepository> repository, quint64 generation,
                                const SyncApiException& failure);
    void signalCloudBusy(bool global);
    // Ends a capture the cloud refused, keeping its note and `_noteId` for a retry on the device.
    void endWithRefusal(CaptureStateUpdate refusal);
    QCoro::Task<> cloudShapeFallback(std::shared_ptr<NoteRepository> repository, quint64 generation);
    QCoro::Task<> dropAudioAfterCloud(NoteRepository& repository, const QString& noteId);
    void logCloudFailure(const char* step, const std::exception_ptr& failure);
    void beginDraftStream();
    void feedCloudDraft(const QString& draft, quint64 generation);
    void flushDraft(const QString& draft, quint64 generation);
    void cancelCloud();
    void releaseCloudCancel(const std::shared_ptr<ZovCancelToken>& token);

    // Regeneration (CaptureControllerRegenerate.cpp).
    QCoro::Task<> regenerateOnDevice(Note note, quint64 generation);
    QCoro::Task<> regenerateViaCloud(Note note, std::shared_ptr<NoteRepository> repository,
                                     std::shared_ptr<VersionRepository> versions, quint64 generation);
    void cloudRegenFallback(quint64 generation, const SyncApiException& failure);

    QPointer<ProviderContainer> _container;
    const Clock& _clock;
    TimerFactory& _timers;
    EventLog& _log;

    AudioRecorderFactory _makeRecorder;
    // Shared with the calls that wait on it, so a reset meanwhile cannot free it under them.
    std::shared_ptr<AudioRecorder> _recorder;
    bool _recorderNeedsReset = false;
    std::shared_ptr<RecordingService> _recordingService;  // once a recording registered with it
    std::unique_ptr<Timer> _tickTimer;
    std::unique_ptr<Timer> _revealTimer;

    CaptureGeneration _generation;
    std::set<quint64> _discardedGenerations;     // generations a discard abandoned
    std::optional<quint64> _stoppingGeneration;  // the generation whose stop runs
    quint64 _indicatorOwner = 0;                 // the generation that last showed the indicator
    quint64 _streamOwner = 0;                    // the generation that last opened the stream

    std::optional<QString> _notebookId;
    std::optional<QString> _folderId;
    std::optional<QString> _noteId;
    bool _createdNote = false;
    bool _noteHasRecording = false;
    bool _retranscribing = false;
    std::optional<QString> _keptTitle;  // the title a re-transcribed note keeps
    bool _viaCloud = false;
    bool _cloudPreview = false;
    bool _liveTranscribe = false;
    bool _keepSourceAudio = false;
    bool _captureRawAudio = false;
    bool _dropAudioAfterCloud = false;
    bool _deferRequested = false;
    bool _backgrounded = false;
    std::optional<RegenerationRequest> _regeneration;

    // The cancel token of the cloud request that runs now.
    std::shared_ptr<ZovCancelToken> _cloudCancel;
    // The recording this capture made for the cloud inside the app's audio folder: the only file
    // dropping the audio after a cloud pass may delete.
    std::optional<QString> _cloudOwnedAudio;
    qint64 _draftStartMs = 0;
    qint64 _lastDraftMs = -1000;

    std::shared_ptr<ModelService> _models;
    std::shared_ptr<ModelLoad> _modelLoad;

    std::shared_ptr<PcmStream> _micStream;
    QList<QMetaObject::Connection> _micConnections;
    RecordConfig _recordConfig;
    MicResolution _mic;
    QString _micLabel;
    bool _noMic = false;
    bool _micFailed = false;
    bool _routeSwitched = false;

    std::unique_ptr<LiveChunkPath> _live;
    std::unique_ptr<TranscriptionQueue> _queue;
    std::unique_ptr<TranscriptStitcher> _stitcher;
    int _nextSegmentIndex = 0;
    std::unique_ptr<QTemporaryDir> _privateTempFolder;
    std::optional<QString> _extractedAudioPath;  // the sound taken out of an imported video
    std::optional<QString> _extractedWavPath;
    std::unique_ptr<PendingRawAudio> _raw;
    qint64 _pcmBytes = 0;
    CaptureLevels _levels;
    PcmFramer _levelFramer;

    QString _revealTarget;
    QString _revealWordsOf;
    QStringList _revealWords;
    int _revealedWords = 0;
    QString _lastEmitted;

    QList<qint64> _segmentMs;
    qint64 _finishStartMs = 0;
    qint64 _prepMs = 0;
    std::optional<DeviceStatsSnapshot> _startStats;
    std::optional<int> _batteryAtStart;
    std::optional<int> _batteryLast;
    std::optional<double> _maxBatteryTempC;
    int _ticks = 0;
    std::chrono::milliseconds _lastVoiceAt{0};
};

// Builds the controller for the container behind `ref`, registering its clean-up for when the
// entry is disposed. Tests build it on a manual clock through the same function.
std::shared_ptr<CaptureController> makeCaptureController(Ref& ref, CaptureEnvironment environment = {});

// Lives from its first read for the whole run.
extern const Provider<CaptureController> captureControllerProvider;

}  // namespace vellis
