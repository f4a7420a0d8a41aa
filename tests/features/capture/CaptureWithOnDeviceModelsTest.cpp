#include "CaptureControllerFixture.h"

#include "core/framework/AppPaths.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "models/SpeechSample.h"
#include "models/TinyGgufModel.h"
#include "models/TinyWhisperModel.h"
#include "platform/llm/LlamaCppRuntime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
        QDir().mkpath(QFileInfo(speechModelFile()).absolutePath());
        writeTinyWhisperModel(speechModelFile());
        QDir().mkpath(desktopLlmDir());
        GgufModelSize size;
        size.endOfTurnScale = 2.0f;  // answers of a few dozen words
        writeTinyGgufModel(languageModelFile(), size);
        script->chunks = chunksOf(speechSamplePcm(), 3'200);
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

TEST_F(CaptureWithOnDeviceModelsTest, AModelThatFailsToLoadLeavesAVoiceNoteWithItsRecording) {
    struct Case {
        const char* name;
        QString file;
    };
    const Case cases[] = {
        {"damaged speech model", speechModelFile()},
        {"damaged language model", languageModelFile()},
    };
    for (const Case& c : cases) {
        const QByteArray intact = readFileBytes(c.file);
        writeFileBytes(c.file, intact.left(100'000));
        const QString id = recordTheSample();
        EXPECT_EQ(capture->state().stage, CaptureStage::done) << c.name;
        const std::optional<Note> saved = note(id);
        ASSERT_TRUE(saved) << c.name;
        EXPECT_EQ(saved->title, "Voice note") << c.name;
        EXPECT_TRUE(saved->pending) << c.name;
        EXPECT_EQ(saved->rawTranscript.value_or(QString()), QString()) << c.name;
        ASSERT_TRUE(saved->audioPath) << c.name;
        EXPECT_TRUE(QFile::exists(*saved->audioPath)) << c.name;
        writeFileBytes(c.file, intact);
    }
}

}  // namespace
}  // namespace vellis::testing
