// Importing one hour of audio on the device, from the file through decoding, the segmenter, an
// instant recogniser and an instant language model to the finished note, next to a plain copy of
// the same file, and the process's peak resident memory next to the size of the decoded WAV, all
// in one run. real_time_factor = seconds of audio imported per second; import_vs_copy = how many
// times longer the import takes than the copy; peak_rss_vs_wav = peak resident memory as a share
// of the decoded WAV (well under 1: the file is never held whole).
#include "base/framework/PreferencesStore.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "base/framework/ProviderContainer.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelHost.h"
#include "core/pipeline/speech/ModelFileFetcher.h"
#include "doubles/InMemorySecretStore.h"
#include "doubles/ScriptedAudioRecorder.h"
#include "features/capture/CaptureController.h"
#include "features/capture/microphone/InputDevicesProvider.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/WavHeader.h"
#include "platform/channels/ChannelMessenger.h"
#include "platform/channels/DesktopChannelHost.h"
#include "support/AwaitTask.h"

#include "PrivateAppDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using namespace vellis;

constexpr int kAudioSeconds = 3600;
const QString kShaped = QStringLiteral("# One hour\n\n- everything that was said in the hour, in one point");

class InstantRecognizer final : public SpeechRecognizer {
public:
    QCoro::Task<> load(const QString&) override { co_return; }
    QCoro::Task<QString> transcribeWav(const QString&, const SpeechRequest&) override {
        co_return QStringLiteral("word");
    }
    void release() override {}
};

class InstantSession final : public LlmSession {
public:
    QCoro::Task<QString> sendMessage(QString) override { co_return kShaped; }
    QCoro::Task<> streamMessage(QString, PieceCallback onPiece) override {
        onPiece(kShaped);
        co_return;
    }
    void stopGeneration() override {}
    QCoro::Task<> close() override { co_return; }
};

class InstantModel final : public LlmRuntimeModel {
public:
    QCoro::Task<std::shared_ptr<LlmSession>> createSession(LlmSamplerConfig) override {
        co_return std::make_shared<InstantSession>();
    }
    QCoro::Task<> close() override { co_return; }
    LlmBackend backend() const override { return LlmBackend::Cpu; }
};

class InstantRuntime final : public LlmRuntime {
public:
    QCoro::Task<> installFromFile(QString, LlmModelFamily) override { co_return; }
    QCoro::Task<std::shared_ptr<LlmRuntimeModel>> open(QString, int, LlmBackend) override {
        co_return std::make_shared<InstantModel>();
    }
    QCoro::Task<bool> isInstalled(QString) override { co_return true; }
    QCoro::Task<> uninstall(QString) override { co_return; }
};

class NoFetcher final : public ModelFileFetcher {
public:
    QCoro::Task<> fetch(QString, QString, QUrl, DownloadProgress,
                        std::shared_ptr<DownloadCancelToken>) override {
        throw VellisError("The benchmark downloads nothing");
        co_return;
    }
};

// Speech-like: a wavering tone with a quiet second now and then, written in one-second blocks.
void writeOneHourWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the source file");
    file.write(wavHeader(quint32(qint64(kAudioSeconds) * audio::kBytesPerSecond)));
    QByteArray second(audio::kBytesPerSecond, Qt::Uninitialized);
    for (int s = 0; s < kAudioSeconds; ++s) {
        for (int i = 0; i < audio::kSampleRate; ++i) {
            const double t = s + double(i) / audio::kSampleRate;
            const double value =
                s % 23 == 22 ? 0.0 : 6000.0 * std::sin(2.0 * M_PI * (180.0 + 40.0 * std::sin(t)) * t);
            qToLittleEndian(qint16(value), second.data() + 2 * i);
        }
        file.write(second);
    }
}

qint64 statusFigureBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').front().toLongLong() * 1024;
    }
    return 0;
}

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void AudioImportOneHourVersusPlainCopy(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "AudioImportBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    testing::PrivateAppDataFolder appData;
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("hour.wav"));
    writeOneHourWav(source);
    const std::shared_ptr<ChannelHost> previousHost = ChannelMessenger::host();
    ChannelMessenger::installHost(std::make_shared<DesktopChannelHost>());

    ProviderContainer container;
    container.overrideWith(secretStoreProvider,
                           std::static_pointer_cast<SecretStore>(std::make_shared<InMemorySecretStore>()));
    container.overrideWith(preferencesStoreProvider, std::make_shared<PreferencesStore>(
                                                         work.filePath(QStringLiteral("preferences.ini"))));
    container.overrideWith(dbPathProvider, std::function<QCoro::Task<QString>(Ref&)>(
                                               [path = work.filePath(QStringLiteral("vellis.db"))](
                                                   Ref&) -> QCoro::Task<QString> { co_return path; }));
    container.overrideWith(audioRecorderFactoryProvider,
                           std::make_shared<AudioRecorderFactory>(testing::ScriptedAudioRecorder::factory(
                               std::make_shared<testing::RecorderScript>())));
    container.overrideWith(modelServiceDependenciesProvider,
                           std::function<std::shared_ptr<ModelServiceDependencies>(Ref&)>([](Ref&) {
                               auto deps = std::make_shared<ModelServiceDependencies>();
                               deps->runtime = std::make_shared<InstantRuntime>();
                               deps->recognizers = [] { return std::make_shared<InstantRecognizer>(); };
                               deps->fetcher = std::make_shared<NoFetcher>();
                               deps->host = &ModelHost::builtIn();
                               return deps;
                           }));
    for (const QString& model :
         {speechModelPath(asrModelName(AsrModel::base)), desktopLlmPath(llmSpec(LlmModel::e2b).fileName)}) {
        QDir().mkpath(QFileInfo(model).absolutePath());
        QFile file(model);
        file.open(QIODevice::WriteOnly);
        file.write("model");
    }
    const std::shared_ptr<CaptureController> capture = container.read(captureControllerProvider);

    double importSeconds = 0.0;
    double copySeconds = 0.0;
    for (auto _ : state) {
        importSeconds += secondsOf([&] {
            bench::await([](std::shared_ptr<CaptureController> capture, QString path) -> QCoro::Task<bool> {
                co_await capture->importAudio(path);
                co_return true;
            }(capture, source));
        });
        if (capture->state().stage != CaptureStage::done)
            state.SkipWithError(
                capture->state().error.value_or(QStringLiteral("not done")).toUtf8().constData());
        const QString copy = work.filePath(QStringLiteral("copy.wav"));
        QFile::remove(copy);
        copySeconds += secondsOf([&] { QFile::copy(source, copy); });
    }
    const double iterations = double(state.iterations());
    const double decodedWavBytes = kWavHeaderBytes + double(kAudioSeconds) * audio::kBytesPerSecond;
    const double peakRss = double(statusFigureBytes("VmHWM:"));
    state.counters["real_time_factor"] = kAudioSeconds / (importSeconds / iterations);
    state.counters["import_vs_copy"] = importSeconds / copySeconds;
    state.counters["peak_rss_mb"] = peakRss / 1'048'576.0;
    state.counters["decoded_wav_mb"] = decodedWavBytes / 1'048'576.0;
    state.counters["peak_rss_vs_wav"] = peakRss / decodedWavBytes;
    container.close();
    bench::await([]() -> QCoro::Task<bool> { co_return true; }());
    ChannelMessenger::installHost(previousHost);
}

BENCHMARK(AudioImportOneHourVersusPlainCopy)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
