#include "core/pipeline/speech/ModelLoadProbe.h"
#include "core/pipeline/speech/ModelProbeProtocol.h"

#include "QtPrinting.h"
#include "TestSupport.h"
#include "models/TinyGgufModel.h"
#include "models/TinyWhisperModel.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace vellis {
namespace {

using testing::runTask;

QByteArray randomBytes(int size) {
    std::mt19937 random(7);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes) byte = char(random());
    return bytes;
}

// The checker program as built beside the program.
class ModelLoadProbeTest : public ::testing::Test {
protected:
    ChildProcessLoadProbe probe{QStringLiteral(VELLIS_MODEL_PROBE)};
    testing::TempFolder folder;
};

TEST_F(ModelLoadProbeTest, DamagedFilesAreRefusedAndALoaderThatAbortsEndsOnlyTheChecker) {
    struct Case {
        const char* name;
        ModelKind kind;
        std::function<void(const QString&)> write;
        bool loads;
        const char* detail;
        const char* mentions = "";  // what the loader said as it stopped
    };
    const Case cases[] = {
        {"a speech model", ModelKind::speech,
         [](const QString& path) { testing::writeTinyWhisperModel(path); }, true, ""},
        {"random bytes for a speech model", ModelKind::speech,
         [](const QString& path) { testing::writeFileBytes(path, randomBytes(200'000)); }, false,
         "the file is cut short, damaged or not a speech model"},
        {"a speech model cut before its weights", ModelKind::speech,
         [](const QString& path) {
             testing::writeTinyWhisperModel(path);
             testing::writeFileBytes(path, testing::readFileBytes(path).left(300'000));
         },
         false, "the file is cut short, damaged or not a speech model"},
        {"a language model", ModelKind::language,
         [](const QString& path) { testing::writeTinyGgufModel(path); }, true, ""},
        {"random bytes for a language model", ModelKind::language,
         [](const QString& path) { testing::writeFileBytes(path, randomBytes(200'000)); }, false,
         "the file is damaged or not a language model this program reads"},
        // Well-formed GGUF that llama.cpp's loader meets with a failed assertion and an abort.
        {"a language model with a vocabulary string twice", ModelKind::language,
         [](const QString& path) {
             testing::writeTinyGgufModel(path, {}, 1, testing::GgufAnswer::Random,
                                         testing::GgufDefect::duplicateVocabularyString);
         },
         false, "the loader stopped on a fault in the file (", "GGML_ASSERT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(QStringLiteral("model-%1").arg(&c - cases));
        c.write(path);
        const ModelProbeResult result = runTask(probe.probe(c.kind, path));
        EXPECT_EQ(result.loads, c.loads);
        if (c.loads) {
            EXPECT_EQ(result.detail, QString());
        } else {
            EXPECT_TRUE(result.detail.startsWith(c.detail)) << result.detail.toStdString();
            EXPECT_TRUE(result.detail.contains(c.mentions)) << result.detail.toStdString();
        }
    }
}

TEST_F(ModelLoadProbeTest, TheCheckerTakesOnlyAKindAndAnAbsoluteFilePath) {
    testing::writeTinyWhisperModel(folder.file("ggml-base.bin"));
    struct Case {
        QStringList arguments;
        int status;
        const char* answer;
    };
    const Case cases[] = {
        {{}, model_probe::usageStatus, ""},
        {{"speech"}, model_probe::usageStatus, ""},
        {{"shell", folder.file("ggml-base.bin")}, model_probe::usageStatus, ""},
        {{"speech", "ggml-base.bin"}, model_probe::usageStatus, ""},
        {{"speech", "--help"}, model_probe::usageStatus, ""},
        {{"speech", folder.file("ggml-base.bin"), "/bin/sh"}, model_probe::usageStatus, ""},
        {{"speech", folder.path()},
         model_probe::refusedStatus,
         "vellis-model-probe: refused: it is not a file"},
        {{"speech", folder.file("ggml-base.bin")}, 0, "vellis-model-probe: loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess checker;
        checker.start(QStringLiteral(VELLIS_MODEL_PROBE), c.arguments);
        ASSERT_TRUE(checker.waitForFinished(60'000));
        EXPECT_EQ(checker.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(checker.exitCode(), c.status);
        EXPECT_EQ(checker.readAllStandardOutput().trimmed(), QByteArray(c.answer));
    }
}

TEST(ModelLoadProbeAnswer, CountsOnlyWhenTheExitAndTheAnswerLineAgree) {
    struct Case {
        const char* name;
        bool crashed;
        int status;
        QByteArray output;
        QByteArray errors;
        std::optional<ModelProbeResult> expected;  // none: no answer
    };
    const Case cases[] = {
        {"loaded", false, 0, "vellis-model-probe: loaded\n", "", ModelProbeResult{true, {}}},
        {"refused", false, 1, "vellis-model-probe: refused: it is damaged\n", "",
         ModelProbeResult{false, "it is damaged"}},
        {"aborted", true, 6, "", "llama_model_load: loading\nGGML_ASSERT(x) failed\n\n",
         ModelProbeResult{false, "the loader stopped on a fault in the file (GGML_ASSERT(x) failed)"}},
        {"aborted after it said it loaded", true, 0, "vellis-model-probe: loaded\n", "",
         ModelProbeResult{false, "the loader stopped on a fault in the file"}},
        {"loaded line with a failing status", false, 1, "vellis-model-probe: loaded\n", "", std::nullopt},
        {"success without an answer", false, 0, "", "", std::nullopt},
        {"refusal with a success status", false, 0, "vellis-model-probe: refused: x\n", "", std::nullopt},
        {"a wrong call", false, 2, "", "usage: ...", std::nullopt},
        {"someone else's words", false, 0, "loaded\n", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected) {
            EXPECT_EQ(ChildProcessLoadProbe::readAnswer(c.crashed, c.status, c.output, c.errors),
                      *c.expected);
        } else {
            EXPECT_THROW(ChildProcessLoadProbe::readAnswer(c.crashed, c.status, c.output, c.errors),
                         ModelProbeError);
        }
    }
}

TEST(ModelLoadProbeMissing, AMissingCheckerFailsWithAnErrorNamingIt) {
    testing::TempFolder folder;
    testing::writeFileBytes(folder.file("model.bin"), "model");
    ChildProcessLoadProbe probe(folder.file("vellis-model-probe"));
    try {
        runTask(probe.probe(ModelKind::speech, folder.file("model.bin")));
        ADD_FAILURE() << "a missing checker answered";
    } catch (const ModelProbeError& error) {
        EXPECT_TRUE(error.message().contains(folder.file("vellis-model-probe"))) << error.what();
        EXPECT_TRUE(error.message().contains("Reinstall")) << error.what();
    }
}

}  // namespace
}  // namespace vellis
