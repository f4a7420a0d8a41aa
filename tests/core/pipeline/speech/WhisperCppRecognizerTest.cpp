#include "TestSupport.h"
#include "core/pipeline/speech/WhisperCppRecognizer.h"
#include "core/pipeline/speech/WhisperService.h"
#include "models/SpeechSample.h"
#include "models/TinyGgufModel.h"
#include "models/TinyWhisperModel.h"
#include "platform/ggml/GgmlSetup.h"

#include <QFile>

#include <gtest/gtest.h>
#include <whisper.h>

#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace vellis {
namespace {

using testing::runTask;

// A model file generated once for the whole suite, and the speech sample in the program's format.
class WhisperCppRecognizerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        files = new testing::TempFolder;
        testing::writeTinyWhisperModel(modelPath());
        testing::writeSpeechSampleWav(speechPath());
    }
    static void TearDownTestSuite() {
        delete files;
        files = nullptr;
    }
    static QString modelPath() { return files->file(QStringLiteral("ggml-tiny-test.bin")); }
    static QString speechPath() { return files->file(QStringLiteral("speech.wav")); }

    static testing::TempFolder* files;
    testing::TempFolder folder;
};

testing::TempFolder* WhisperCppRecognizerTest::files = nullptr;

TEST_F(WhisperCppRecognizerTest, TranscribesSpeechWithTheProgramsRequest) {
    WhisperCppRecognizer recognizer;
    runTask(recognizer.load(modelPath()));
    const QString text = runTask(recognizer.transcribeWav(speechPath(), WhisperService::request()));
    // The generated model says the same two words whatever it hears.
    EXPECT_FALSE(text.trimmed().isEmpty());
}

// Where whisper.cpp says it detected the language: on the thread that computes the request.
std::mutex detectingThreadsLock;
std::vector<std::thread::id> detectingThreads;
void noteDetectingThread(ggml_log_level, const char* text, void*) {
    if (!std::strstr(text, "auto-detected language")) return;
    std::lock_guard lock(detectingThreadsLock);
    detectingThreads.push_back(std::this_thread::get_id());
}

// A compute team belongs to its thread: requests that ran on changing threads would each start a
// team while the last one still spun, and the teams would slow each other down.
TEST_F(WhisperCppRecognizerTest, RequestsOfEveryRecogniserRunOnOneComputeThread) {
    WhisperCppRecognizer first;
    WhisperCppRecognizer second;
    runTask(first.load(modelPath()));
    runTask(second.load(modelPath()));
    whisper_log_set(noteDetectingThread, nullptr);
    QCoro::Task<QString> one = first.transcribeWav(speechPath(), WhisperService::request());
    QCoro::Task<QString> other = second.transcribeWav(speechPath(), WhisperService::request());
    runTask(std::move(one));
    runTask(std::move(other));
    runTask(first.transcribeWav(speechPath(), WhisperService::request()));
    whisper_log_set(routeGgmlLog, nullptr);

    std::lock_guard lock(detectingThreadsLock);
    ASSERT_EQ(detectingThreads.size(), 3u);
    EXPECT_EQ(detectingThreads[0], detectingThreads[1]);
    EXPECT_EQ(detectingThreads[0], detectingThreads[2]);
    EXPECT_NE(detectingThreads[0], std::this_thread::get_id());
}

TEST_F(WhisperCppRecognizerTest, ARequestRunningWhenTheModelIsReleasedStillFinishes) {
    WhisperCppRecognizer recognizer;
    runTask(recognizer.load(modelPath()));
    QCoro::Task<QString> running = recognizer.transcribeWav(speechPath(), WhisperService::request());
    recognizer.release();
    EXPECT_FALSE(runTask(std::move(running)).trimmed().isEmpty());
    EXPECT_THROW(runTask(recognizer.transcribeWav(speechPath(), WhisperService::request())),
                 SpeechRecognitionError);
}

TEST_F(WhisperCppRecognizerTest, DamagedModelFilesFailWithAnErrorNamingTheFile) {
    const QByteArray good = testing::readFileBytes(modelPath());
    std::mt19937 random(9);
    QByteArray noise(64 * 1024, '\0');
    for (char& byte : noise) byte = char(random());
    const QString languageModel = folder.file(QStringLiteral("language.gguf"));
    testing::writeTinyGgufModel(languageModel);

    struct Case {
        const char* what;
        std::optional<QByteArray> bytes;  // none: no file at all
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", QByteArray()},
        {"random", noise},
        {"cut in half", good.left(good.size() / 2)},
        {"cut inside the vocabulary", good.left(200 * 1024)},
        {"language model", testing::readFileBytes(languageModel)},
        {"recording", testing::readFileBytes(speechPath())},
    };
    for (const Case& damaged : cases) {
        const QString path = folder.file(QStringLiteral("ggml-damaged-%1.bin").arg(int(&damaged - cases)));
        if (damaged.bytes) testing::writeFileBytes(path, *damaged.bytes);
        WhisperCppRecognizer recognizer;
        try {
            runTask(recognizer.load(path));
            ADD_FAILURE() << damaged.what << " loaded";
        } catch (const SpeechRecognitionError& error) {
            EXPECT_TRUE(error.message().contains(path)) << damaged.what << ": " << error.what();
        }
        EXPECT_EQ(QFile::exists(path), damaged.bytes.has_value()) << damaged.what;
    }
}

}  // namespace
}  // namespace vellis
