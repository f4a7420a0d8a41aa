#include "core/pipeline/speech/WhisperCppRecognizer.h"

#include "base/framework/RunOnWorker.h"
#include "core/pipeline/audio/WavFile.h"
#include "core/pipeline/speech/WhisperModelFile.h"
#include "platform/ggml/GgmlSetup.h"

#include <QThreadPool>
#include <QtEndian>

#include <whisper.h>

#include <mutex>
#include <string>
#include <vector>

namespace vellis {

struct WhisperCppRecognizer::Context {
    whisper_context* handle = nullptr;
    // One whisper context decodes one request at a time.
    std::mutex busy;
    ~Context() {
        if (handle) whisper_free(handle);
    }
};

namespace {

// The one thread that transcribes. ggml computes on a team of OpenMP threads that belongs to the
// calling thread and spins for a while after each step: on changing pool threads every request
// would start a new team while the last one still spins, and the teams would take each other's
// cores.
QThreadPool& speechComputeThread() {
    static QThreadPool pool;
    static const bool isSingle = [] {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);  // the thread, and its compute team, stay for the program's life
        return true;
    }();
    Q_UNUSED(isSingle);
    return pool;
}

std::vector<float> floatSamples(const QByteArray& pcm) {
    std::vector<float> samples(size_t(pcm.size() / 2));
    const auto* bytes = reinterpret_cast<const uchar*>(pcm.constData());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(qFromLittleEndian<qint16>(bytes + 2 * i)) / 32768.0f;
    return samples;
}

QString runRequest(whisper_context* handle, const std::vector<float>& samples, const SpeechRequest& request) {
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    const std::string language = request.language.toStdString();
    params.n_threads = request.threads;
    params.language = language.c_str();
    params.detect_language = false;  // true would only detect the language, not transcribe
    params.translate = request.translate;
    params.no_timestamps = !request.timestamps;
    params.print_special = request.specialTokens;
    params.print_progress = request.verbose;
    params.print_realtime = request.realTime;
    params.print_timestamps = request.timestamps;
    params.split_on_word = request.splitOnWord;
    params.tdrz_enable = request.speakerDiarization;
    if (!request.temperatureFallback) params.temperature_inc = 0.0f;
    // Voice-activity detection is left at the library's default, which is off.
    const int status =
        whisper_full_parallel(handle, params, samples.data(), int(samples.size()), request.processors);
    if (status != 0)
        throw SpeechRecognitionError(QStringLiteral("Speech recognition failed (%1)").arg(status));
    QString text;
    const int segments = whisper_full_n_segments(handle);
    for (int i = 0; i < segments; ++i) text += QString::fromUtf8(whisper_full_get_segment_text(handle, i));
    return text;
}

}  // namespace

WhisperCppRecognizer::~WhisperCppRecognizer() = default;

QCoro::Task<> WhisperCppRecognizer::load(const QString& modelPath) {
    prepareGgml();
    whisper_log_set(routeGgmlLog, nullptr);
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    QCoro::Task<whisper_context*> opening =
        runOnWorker([modelPath] { return openWhisperModelFile(modelPath); });
    whisper_context* handle = co_await opening;
    if (!handle) {
        throw SpeechRecognitionError(QStringLiteral("Cannot open the speech model ") + modelPath +
                                     QStringLiteral(": the file is missing, damaged or not a speech model."));
    }
    auto context = std::make_shared<Context>();
    context->handle = handle;
    _context = std::move(context);
}

QCoro::Task<QString> WhisperCppRecognizer::transcribeWav(const QString& wavPath,
                                                         const SpeechRequest& request) {
    std::shared_ptr<Context> context = _context;
    if (!context) throw SpeechRecognitionError(QStringLiteral("The speech model is not loaded"));
    QCoro::Task<QString> running = runOnWorker(
        [context, path = wavPath, request] {
            const std::vector<float> samples = floatSamples(readWavPcm(path));
            std::lock_guard lock(context->busy);
            return runRequest(context->handle, samples, request);
        },
        &speechComputeThread());
    co_return co_await running;
}

void WhisperCppRecognizer::release() {
    _context.reset();
}

SpeechRecognizerFactory platformSpeechRecognizerFactory() {
    return [] { return std::make_shared<WhisperCppRecognizer>(); };
}

}  // namespace vellis
