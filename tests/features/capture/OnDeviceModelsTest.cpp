#include "PrivateAppDataFolder.h"
#include "TestSupport.h"
#include "core/pipeline/audio/PcmFramer.h"
#include "core/pipeline/audio/Segmenter.h"
#include "core/pipeline/audio/TranscriptStitcher.h"
#include "core/pipeline/audio/TranscriptionQueue.h"
#include "core/pipeline/audio/WavFile.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/shaping/GemmaService.h"
#include "core/pipeline/shaping/ShapingPrompts.h"
#include "core/pipeline/speech/ModelLoadProbe.h"
#include "core/pipeline/speech/ModelsNotDownloadedException.h"
#include "core/pipeline/speech/WhisperService.h"
#include "fakes/ScriptedLoadProbe.h"
#include "features/capture/providers/ModelProviders.h"
#include "models/SpeechSample.h"
#include "models/TinyGgufModel.h"
#include "models/TinyWhisperModel.h"
#include "platform/audio/AudioFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

namespace vellis {
namespace {

using testing::runTask;

// Frames louder than this count as speech for the segmenter.
constexpr double kVoicedRms = 300.0;
// Short segments, so one recording runs through several transcriptions and the stitcher.
constexpr int kSegmentSeconds = 4;

QString speechModelFile() {
    return speechModelPath(asrModelName(AsrModel::base));
}

QString languageModelFile() {
    return desktopLlmPath(llmSpec(LlmModel::e2b).fileName);
}

// The program's own model dependencies (recogniser, runtime, verified fetcher, built-in host, the
// model-load checker) over generated models in a private application folder: nothing here is a
// test double. The files are placed as a verified download leaves them: recorded, their load not
// yet checked.
class OnDeviceModelsTest : public ::testing::Test {
protected:
    static void placeSpeechModel() {
        QDir().mkpath(QFileInfo(speechModelFile()).absolutePath());
        testing::writeTinyWhisperModel(speechModelFile());
        testing::recordModelDownload(speechModelFile());
    }
    static void placeLanguageModel() {
        QDir().mkpath(desktopLlmDir());
        testing::GgufModelSize size;
        size.endOfTurnScale = 2.0f;  // answers of a few dozen words
        testing::writeTinyGgufModel(languageModelFile(), size);
        testing::recordModelDownload(languageModelFile());
    }
    // A fresh start of the program's providers; the checker is found where the build puts it.
    static std::unique_ptr<ProviderContainer> programContainer() {
        auto container = std::make_unique<ProviderContainer>();
        container->overrideWith(
            modelLoadProbeProvider,
            std::shared_ptr<ModelLoadProbe>(std::make_shared<ChildProcessLoadProbe>(VELLIS_MODEL_PROBE)));
        return container;
    }

    std::shared_ptr<ModelService> service() { return container->read(modelServiceProvider); }

    // What a recording does with the microphone's audio: frames, segments at pauses, each segment
    // a WAV file transcribed in turn by the pinned service's recogniser, the texts stitched.
    QString transcribeRecording(ModelService& models, const QByteArray& pcm) {
        WhisperService* whisper = models.whisper();
        std::map<int, QString> texts;
        TranscriptionQueue queue(
            [this](int index, QByteArray segment) -> QCoro::Task<QString> {
                const QString path = work.file(QStringLiteral("segment-%1.wav").arg(index));
                testing::writeFileBytes(path, pcm16ToWav(segment));
                co_return path;
            },
            [whisper](QString path) { return whisper->transcribeWav(path); },
            [&texts](int index, QString text) { texts[index] = text; });
        Segmenter segmenter(audio::kSampleRate, kSegmentSeconds);
        PcmFramer framer;
        int segments = 0;
        for (qsizetype offset = 0; offset < pcm.size(); offset += 4096) {
            for (const QByteArray& frame : framer.addChunk(
                     QByteArrayView(pcm).sliced(offset, std::min<qsizetype>(4096, pcm.size() - offset)))) {
                if (auto segment = segmenter.addFrame(frame, frameRms(frame) > kVoicedRms))
                    queue.enqueue(segments++, *segment);
            }
        }
        if (auto tail = segmenter.flush()) queue.enqueue(segments++, *tail);
        runTask(queue.drainToCompletion());
        EXPECT_GT(segments, 1);
        TranscriptStitcher stitcher;
        for (const auto& [index, text] : texts) stitcher.add(text);
        return stitcher.text().trimmed();
    }

    testing::PrivateAppDataFolder appData;  // first: every model file lies in it
    testing::TempFolder work;
    std::unique_ptr<ProviderContainer> container = programContainer();
};

TEST_F(OnDeviceModelsTest, TheProgramsServiceCountsModelsAvailableOnceTheirFilesExistAndLoad) {
    EXPECT_FALSE(runTask(container->future(modelsAvailableProvider)));
    placeSpeechModel();
    placeLanguageModel();
    container->invalidate(transcriptModelFileProvider);
    container->invalidate(languageModelFileProvider);
    EXPECT_TRUE(runTask(container->future(modelsAvailableProvider)));
    EXPECT_TRUE(runTask(container->future(transcriptModelsAvailableProvider)));
    EXPECT_TRUE(service()->modelsDownloaded());
}

TEST_F(OnDeviceModelsTest, ARecordingBecomesATranscriptAndAShapedNote) {
    placeSpeechModel();
    placeLanguageModel();
    const std::shared_ptr<ModelService> models = service();
    models->retain();
    runTask(models->ensureLoaded());
    ASSERT_NE(models->whisper(), nullptr);
    ASSERT_NE(models->shaper(), nullptr);

    const QString transcript = transcribeRecording(*models, testing::speechSamplePcm());
    EXPECT_FALSE(transcript.isEmpty());

    GemmaService& shaper = *models->shaper();
    QStringList drafts;
    const QString body = runTask(shaper.structure(
        transcript, NoteStyle::outline, [&drafts](const QString& draft) { drafts.append(draft); },
        defaultPrompt(PromptKind::outline), defaultPrompt(PromptKind::prose)));
    EXPECT_FALSE(body.isEmpty());
    EXPECT_FALSE(drafts.isEmpty());
    const ShapedSummary summary = runTask(shaper.summarize(body, defaultPrompt(PromptKind::summary)));
    const QString title = runTask(shaper.titleFor(body));
    EXPECT_FALSE(summary.title.isEmpty() && summary.points.isEmpty() && title.isEmpty());
    // The GPU preference of the default settings runs on the CPU here, and the statistics say so.
    EXPECT_TRUE(models->useGpuForLlm());
    EXPECT_EQ(models->llmBackend(), LlmBackend::Cpu);

    runTask(models->release());
    runTask(models->unload());
    EXPECT_EQ(models->whisper(), nullptr);
}

// A file that does not load never reaches the program's own loaders: the checker refuses it, and
// a loader that aborts on it ends the checker, not this process.
TEST_F(OnDeviceModelsTest, ADamagedModelIsRefusedByNameAndCountsAsNotInstalled) {
    const auto randomBytes = [](const QString& path) {
        std::mt19937 random(3);
        QByteArray noise(20'000, '\0');
        for (char& byte : noise) byte = char(random());
        testing::writeFileBytes(path, noise);
    };
    struct Case {
        const char* what;
        QString file;
        std::function<void()> damage;  // puts a damaged file in place as a download would
    };
    const Case cases[] = {
        {"speech model cut short", speechModelFile(),
         [] {
             testing::writeFileBytes(speechModelFile(),
                                     testing::readFileBytes(speechModelFile()).left(100'000));
         }},
        {"speech model of random bytes", speechModelFile(), [&] { randomBytes(speechModelFile()); }},
        {"language model of random bytes", languageModelFile(), [&] { randomBytes(languageModelFile()); }},
        {"language model with a vocabulary string twice", languageModelFile(),
         [] {
             testing::writeTinyGgufModel(languageModelFile(), {}, 1, testing::GgufAnswer::Random,
                                         testing::GgufDefect::duplicateVocabularyString);
         }},
    };
    for (const Case& damaged : cases) {
        SCOPED_TRACE(damaged.what);
        placeSpeechModel();
        placeLanguageModel();
        damaged.damage();
        testing::recordModelDownload(damaged.file);
        container = programContainer();

        const bool isSpeech = damaged.file == speechModelFile();
        const ModelFileState state =
            runTask(container->future(isSpeech ? transcriptModelFileProvider : languageModelFileProvider));
        EXPECT_EQ(state.status, ModelFileState::Status::unusable);
        EXPECT_TRUE(state.problem.contains(QFileInfo(damaged.file).fileName()))
            << state.problem.toStdString();
        EXPECT_TRUE(state.problem.contains("Download it again")) << state.problem.toStdString();
        // What the AI page shows, and what a capture asks before it loads.
        EXPECT_FALSE(runTask(container->future(isSpeech ? transcriptModelsAvailableProvider
                                                        : languageModelAvailableProvider)));
        EXPECT_FALSE(runTask(container->future(modelsAvailableProvider)));
        const std::shared_ptr<ModelService> models = service();
        EXPECT_FALSE(models->modelsDownloaded());
        EXPECT_THROW(runTask(models->ensureLoaded()), ModelsNotDownloadedException);
        EXPECT_EQ(models->whisper(), nullptr);
        // The files stay for a new download to replace.
        EXPECT_TRUE(QFile::exists(damaged.file));

        // A whole file downloaded again loads.
        placeSpeechModel();
        placeLanguageModel();
        container = programContainer();
        runTask(service()->ensureLoaded());
        EXPECT_NE(service()->shaper(), nullptr);
        runTask(service()->unload());
    }
}

}  // namespace
}  // namespace vellis
