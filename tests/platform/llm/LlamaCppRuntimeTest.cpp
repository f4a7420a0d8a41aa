#include "TestSupport.h"
#include "models/TinyGgufModel.h"
#include "models/TinyWhisperModel.h"
#include "platform/llm/LlamaCppContext.h"
#include "platform/llm/LlamaCppRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

namespace vellis {
namespace {

using testing::runTask;

const QString kModelName = QStringLiteral("tiny.gguf");
constexpr int kMaxTokens = 160;
const QString kMessage =
    QStringLiteral("Turn this into a note: we will ship the beta today and fix the login.");

// A model file is generated once for the whole suite; every test installs it into its own folder.
class LlamaCppRuntimeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        source = new testing::TempFolder;
        testing::writeTinyGgufModel(sourcePath());
    }
    static void TearDownTestSuite() {
        delete source;
        source = nullptr;
    }
    static QString sourcePath() { return source->file(kModelName); }

    QString modelsFolder() const { return folder.file(QStringLiteral("models")); }

    std::shared_ptr<LlmRuntimeModel> installAndOpen(LlmBackend backend = LlmBackend::Cpu) {
        runTask(runtime.installFromFile(sourcePath(), LlmModelFamily::General));
        return runTask(runtime.open(kModelName, kMaxTokens, backend));
    }

    QString answer(LlmRuntimeModel& model, LlmSamplerConfig sampler, const QString& message = kMessage) {
        auto session = runTask(model.createSession(sampler));
        const QString text = runTask(session->sendMessage(message));
        runTask(session->close());
        return text;
    }

    static testing::TempFolder* source;
    testing::TempFolder folder;
    LlamaCppRuntime runtime{modelsFolder()};
};

testing::TempFolder* LlamaCppRuntimeTest::source = nullptr;

TEST_F(LlamaCppRuntimeTest, InstallsChecksAndRemovesModelsInItsFolder) {
    EXPECT_FALSE(runTask(runtime.isInstalled(kModelName)));

    runTask(runtime.installFromFile(sourcePath(), LlmModelFamily::GemmaInstructionTuned));
    const QString installed = QDir(modelsFolder()).filePath(kModelName);
    EXPECT_EQ(testing::readFileBytes(installed), testing::readFileBytes(sourcePath()));
    EXPECT_TRUE(runTask(runtime.isInstalled(kModelName)));
    // The record outlives the runtime object; a file already in the folder is not copied again.
    LlamaCppRuntime later(modelsFolder());
    EXPECT_TRUE(runTask(later.isInstalled(kModelName)));
    runTask(later.installFromFile(installed, LlmModelFamily::General));
    EXPECT_TRUE(QFile::exists(installed));

    runTask(runtime.uninstall(kModelName));
    EXPECT_FALSE(runTask(runtime.isInstalled(kModelName)));
    EXPECT_FALSE(QFile::exists(installed));
    EXPECT_TRUE(QFile::exists(sourcePath()));
    EXPECT_THROW(runTask(runtime.open(kModelName, kMaxTokens, LlmBackend::Cpu)), LlmRuntimeError);
}

TEST_F(LlamaCppRuntimeTest, NamesThatLeaveTheModelsFolderAreRefused) {
    for (const char* name : {"../tiny.gguf", "sub/tiny.gguf", "..", ""}) {
        EXPECT_FALSE(runTask(runtime.isInstalled(QString::fromLatin1(name)))) << name;
        EXPECT_THROW(runTask(runtime.uninstall(QString::fromLatin1(name))), LlmRuntimeError) << name;
    }
}

TEST_F(LlamaCppRuntimeTest, AnswersTheSameTextForTheSameSeedStreamedOrWhole) {
    auto model = installAndOpen();
    const LlmSamplerConfig sampler{7, 40, 0.6};
    const QString whole = answer(*model, sampler);
    EXPECT_FALSE(whole.isEmpty());
    EXPECT_EQ(answer(*model, sampler), whole);
    EXPECT_NE(answer(*model, {8, 40, 0.6}), whole);

    auto session = runTask(model->createSession(sampler));
    QStringList pieces;
    bool allOnCallingThread = true;
    runTask(session->streamMessage(kMessage, [&](const QString& piece) {
        allOnCallingThread = allOnCallingThread && QThread::currentThread() == qApp->thread();
        pieces.append(piece);
    }));
    EXPECT_GT(pieces.size(), 1);
    EXPECT_TRUE(allOnCallingThread);
    EXPECT_EQ(pieces.join(QString()), whole);
    runTask(model->close());
}

TEST_F(LlamaCppRuntimeTest, StopEndsTheAnswerWithWhatWasGenerated) {
    auto model = installAndOpen();
    const LlmSamplerConfig sampler{3, 40, 0.6};
    const QString full = answer(*model, sampler);

    auto session = runTask(model->createSession(sampler));
    QString streamed;
    int pieces = 0;
    runTask(session->streamMessage(kMessage, [&](const QString& piece) {
        streamed += piece;
        if (++pieces == 3) session->stopGeneration();
    }));
    EXPECT_GE(pieces, 3);
    EXPECT_LT(streamed.size(), full.size());
    EXPECT_TRUE(full.startsWith(streamed));

    auto stoppedFirst = runTask(model->createSession(sampler));
    stoppedFirst->stopGeneration();
    EXPECT_EQ(runTask(stoppedFirst->sendMessage(kMessage)), QString());
}

TEST_F(LlamaCppRuntimeTest, ClosingTheModelEndsItsSessions) {
    auto model = installAndOpen();
    auto session = runTask(model->createSession({}));
    QString streamed;
    runTask(session->streamMessage(kMessage, [&](const QString& piece) {
        if (streamed.isEmpty()) runTask(model->close());
        streamed += piece;
    }));
    EXPECT_FALSE(streamed.isEmpty());
    EXPECT_THROW(runTask(model->createSession({})), LlmRuntimeError);
    EXPECT_THROW(runTask(session->sendMessage(kMessage)), LlmRuntimeError);
}

TEST_F(LlamaCppRuntimeTest, AGpuPreferenceRunsOnTheCpu) {
    auto model = installAndOpen(LlmBackend::Gpu);
    EXPECT_EQ(model->backend(), LlmBackend::Cpu);
    EXPECT_FALSE(answer(*model, {}).isEmpty());
}

TEST_F(LlamaCppRuntimeTest, AMessageLongerThanTheContextFails) {
    auto model = installAndOpen();
    auto session = runTask(model->createSession({}));
    EXPECT_THROW(runTask(session->sendMessage(kMessage.repeated(40))), LlmRuntimeError);
    // The model stays usable.
    EXPECT_FALSE(answer(*model, {}).isEmpty());
}

TEST_F(LlamaCppRuntimeTest, DamagedModelFilesFailWithAnErrorNamingTheFile) {
    const QByteArray good = testing::readFileBytes(sourcePath());
    std::mt19937 random(5);
    QByteArray noise(64 * 1024, '\0');
    for (char& byte : noise) byte = char(random());
    const QString whisperModel = folder.file(QStringLiteral("speech.bin"));
    testing::writeTinyWhisperModel(whisperModel);

    struct Case {
        const char* what;
        QByteArray bytes;
        bool passesInstall;  // the install only checks that the file is GGUF
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"random", noise, false},
        {"speech model", testing::readFileBytes(whisperModel), false},
        {"cut in half", good.left(good.size() / 2), true},
        {"cut after the header", good.left(64), true},
        {"GGUF magic then noise", QByteArray("GGUF") + noise, true},
    };
    for (const Case& damaged : cases) {
        const QString name = QStringLiteral("damaged-%1.gguf").arg(int(&damaged - cases));
        const QString path = folder.file(name);
        testing::writeFileBytes(path, damaged.bytes);
        try {
            runTask(runtime.installFromFile(path, LlmModelFamily::General));
            ASSERT_TRUE(damaged.passesInstall) << damaged.what;
            runTask(runtime.open(name, kMaxTokens, LlmBackend::Cpu));
            ADD_FAILURE() << damaged.what << " opened";
        } catch (const LlmRuntimeError& error) {
            EXPECT_TRUE(error.message().contains(name)) << damaged.what << ": " << error.what();
        }
        EXPECT_TRUE(QFile::exists(path)) << damaged.what;
    }
    // Corrupt data that ggml meets with a failed assertion still ends the process, but without
    // first trying to attach a debugger.
    EXPECT_EQ(qgetenv("GGML_NO_BACKTRACE"), "1");
}

TEST(LlamaCppContext, ALoadAskedToStopFailsAsStopped) {
    testing::TempFolder folder;
    const QString path = folder.file(kModelName);
    testing::writeTinyGgufModel(path);
    try {
        LlamaCppContext::load(path.toStdString(), kMaxTokens, LlmModelFamily::General, [] { return false; });
        ADD_FAILURE() << "loaded";
    } catch (const LlmRuntimeError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("stopped"))) << error.what();
    }
}

}  // namespace
}  // namespace vellis
