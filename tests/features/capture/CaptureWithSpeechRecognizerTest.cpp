#include "CaptureControllerFixture.h"

#include "core/pipeline/models/ModelCatalogue.h"
#include "models/SpeechSample.h"
#include "models/TinyWhisperModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vellis::testing {
namespace {

// A recording of real speech through the program's own speech recogniser, on a generated model.
class CaptureWithSpeechRecognizerTest : public CaptureControllerFixture {
protected:
    CaptureWithSpeechRecognizerTest() {
        recognizers = platformSpeechRecognizerFactory();
        const QString speechModel = speechModelPath(asrModelName(AsrModel::base));
        QDir().mkpath(QFileInfo(speechModel).absolutePath());
        writeTinyWhisperModel(speechModel);
        writeModelFile(desktopLlmPath(llmSpec(LlmModel::e2b).fileName));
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

TEST_F(CaptureWithSpeechRecognizerTest, ASpokenRecordingEndsAsAPendingNoteHoldingItsTranscript) {
    const QString id = recordTheSample();
    EXPECT_EQ(capture->state().stage, CaptureStage::done);
    const std::optional<Note> saved = note(id);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->pending);
    ASSERT_TRUE(saved->rawTranscript);
    EXPECT_FALSE(saved->rawTranscript->trimmed().isEmpty());
    ASSERT_TRUE(saved->audioPath);
    EXPECT_TRUE(QFile::exists(*saved->audioPath));
}

TEST_F(CaptureWithSpeechRecognizerTest, AModelThatFailsToLoadLeavesAVoiceNoteWithItsRecording) {
    const QString speechModel = speechModelPath(asrModelName(AsrModel::base));
    writeFileBytes(speechModel, readFileBytes(speechModel).left(100'000));
    const QString id = recordTheSample();
    EXPECT_EQ(capture->state().stage, CaptureStage::done);
    const std::optional<Note> saved = note(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "Voice note");
    EXPECT_TRUE(saved->pending);
    EXPECT_EQ(saved->rawTranscript.value_or(QString()), QString());
    ASSERT_TRUE(saved->audioPath);
    EXPECT_TRUE(QFile::exists(*saved->audioPath));
}

}  // namespace
}  // namespace vellis::testing
