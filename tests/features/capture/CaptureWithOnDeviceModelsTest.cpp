#include "CaptureControllerFixture.h"

#include "base/framework/AppPaths.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/speech/ModelLoadProbe.h"
#include "features/capture/providers/ModelProviders.h"
#include "models/SpeechSample.h"
#include "models/TinyGgufModel.h"
#include "models/TinyWhisperModel.h"
#include "platform/llm/LlamaCppRuntime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace vellis::testing {
namespace {

QString speechModelFile() {
    return speechModelPath(asrModelName(AsrModel::base));
}

QString languageModelFile() {
    return desktopLlmPath(llmSpec(LlmModel::e2b).fileName);
}

// A recording of real speech through the program's own speech recogniser and language-model
// runtime, on generated models. Their random weights make nonsense text: what is checked is the
// road the capture takes and the note it stores, never the words.
class CaptureWithOnDeviceModelsTest : public CaptureControllerFixture {
protected:
    CaptureWithOnDeviceModelsTest() {
        recognizers = platformSpeechRecognizerFactory();
        llmRuntime = std::make_shared<LlamaCppRuntime>(desktopLlmDir());
        loadProbe = std::make_shared<ChildProcessLoadProbe>(VELLIS_MODEL_PROBE);
        QDir().mkpath(QFileInfo(speechModelFile()).absolutePath());
        writeTinyWhisperModel(speechModelFile());
        recordModelDownload(speechModelFile());
        QDir().mkpath(desktopLlmDir());
        GgufModelSize size;
        size.endOfTurnScale = 2.0f;  // answers of a few dozen words
        writeTinyGgufModel(languageModelFile(), size);
        recordModelDownload(languageModelFile());
        script->chunks = chunksOf(speechSamplePcm(), 3'200);
    }

    // What the program does at start: it looks at the model files (checking a new one's load).
    ModelFileState checkModelFiles(const QString& file) {
        container->invalidate(transcriptModelFileProvider);
        container->invalidate(languageModelFileProvider);
        runTask(container->future(modelsAvailableProvider));
        return runTask(container->future(file == speechModelFile() ? transcriptModelFileProvider
                                                                   : languageModelFileProvider));
    }

    QString recordTheSample() {
        begin();
        deliverAll();
        const QString id = *capture->state().activeNoteId;
        stop();
        return id;
    }
};

TEST_F(CaptureWithOnDeviceModelsTest, ASpokenRecordingEndsAsAFinishedShapedNote) {
    EXPECT_TRUE(checkModelFiles(languageModelFile()).isUsable());
    QStringList drafts;
    QObject::connect(capture.get(), &StateNotifier::changed, [&] {
        if (!capture->state().shapedDraft.isEmpty()) drafts.append(capture->state().shapedDraft);
    });
    const QString id = recordTheSample();
    ASSERT_EQ(capture->state().stage, CaptureStage::done)
        << capture->state().error.value_or("").toStdString();
    EXPECT_EQ(capture->state().savedNoteId, id);
    const std::optional<Note> saved = note(id);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->pending);
    EXPECT_NE(saved->title, "Voice note");
    EXPECT_FALSE(saved->title.trimmed().isEmpty());
    ASSERT_TRUE(saved->rawTranscript);
    EXPECT_FALSE(saved->rawTranscript->trimmed().isEmpty());
    EXPECT_FALSE(saved->blocks.isEmpty());
    EXPECT_FALSE(drafts.isEmpty());
    ASSERT_TRUE(saved->audioPath);
    EXPECT_TRUE(QFile::exists(*saved->audioPath));
    ASSERT_TRUE(saved->captureStats);
    // Both models ran on the CPU here, whatever the settings preferred, and the record says so.
    EXPECT_EQ(saved->captureStats->asrBackend, "CPU");
    EXPECT_EQ(saved->captureStats->formatBackend, "CPU");
    EXPECT_EQ(saved->captureStats->formatModel, "Gemma4 E2B");
    EXPECT_GE(saved->captureStats->segmentCount, 1);
}

// A refused model file leaves the capture as no model does: a voice note with its recording.
TEST_F(CaptureWithOnDeviceModelsTest, AModelThatFailsToLoadLeavesAVoiceNoteWithItsRecording) {
    struct Case {
        const char* name;
        QString file;
        std::function<void()> damage;
    };
    const Case cases[] = {
        // Cut short after its download: its size tells.
        {"damaged speech model", speechModelFile(),
         [] { writeFileBytes(speechModelFile(), readFileBytes(speechModelFile()).left(100'000)); }},
        {"damaged language model", languageModelFile(),
         [] { writeFileBytes(languageModelFile(), readFileBytes(languageModelFile()).left(100'000)); }},
        // Downloaded so, verified: only loading it shows, and the loader aborts on it.
        {"language model that makes its loader abort", languageModelFile(),
         [] {
             writeTinyGgufModel(languageModelFile(), {}, 1, GgufAnswer::Random,
                                GgufDefect::duplicateVocabularyString);
             recordModelDownload(languageModelFile());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray intact = readFileBytes(c.file);
        c.damage();
        const ModelFileState state = checkModelFiles(c.file);
        EXPECT_EQ(state.status, ModelFileState::Status::unusable);
        EXPECT_TRUE(state.problem.contains(QFileInfo(c.file).fileName())) << state.problem.toStdString();

        const QString id = recordTheSample();
        EXPECT_EQ(capture->state().stage, CaptureStage::done);
        const std::optional<Note> saved = note(id);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->title, "Voice note");
        EXPECT_TRUE(saved->pending);
        EXPECT_EQ(saved->rawTranscript.value_or(QString()), QString());
        ASSERT_TRUE(saved->audioPath);
        EXPECT_TRUE(QFile::exists(*saved->audioPath));
        writeFileBytes(c.file, intact);
        recordModelDownload(c.file);
    }
}

}  // namespace
}  // namespace vellis::testing
