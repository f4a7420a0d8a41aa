#include "CaptureControllerFixture.h"

#include "core/pipeline/speech/ModelLoadProbe.h"

#include "base/framework/AppPaths.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelFileVerifier.h"
#include "core/pipeline/models/ModelManifest.h"
#include "core/pipeline/speech/ModelFileFetcher.h"
#include "fakes/LoopbackModelHost.h"
#include "features/capture/downloads/ModelDownloadBannerModel.h"
#include "features/capture/downloads/ModelDownloadController.h"
#include "features/capture/providers/ModelProviders.h"
#include "models/TinyGgufModel.h"
#include "models/TinyWhisperModel.h"
#include "platform/llm/LlamaCppRuntime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>

namespace vellis::testing {
namespace {

// The files of the default models, as the catalogue names them (read at run time: the catalogue's
// own constants may not be made yet while globals are).
QString speechFile() {
    return speechModelFileName(QStringLiteral("base"));
}
QString languageFile() {
    return llmSpec(LlmModel::e2b).fileName;
}

// Runs the model-host command to its end; gives its standard output, failing the test on a
// non-zero exit unless one is expected.
struct CommandResult {
    int exitCode = -1;
    QString output;
    QString errors;
};

CommandResult runModelHost(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VELLIS_MODEL_HOST_TOOL), arguments);
    if (!process.waitForFinished(60'000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the model-host command did not finish";
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The public key the command prints for the build, decoded.
QByteArray printedPublicKey(const QString& output) {
    static const QRegularExpression line(QStringLiteral("^VELLIS_MODEL_SIGNING_PUBLIC_KEY=(\\S+)$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(output);
    if (!match.hasMatch()) ADD_FAILURE() << "no public key in: " << output.toStdString();
    return QByteArray::fromBase64(match.captured(1).toLatin1());
}

// The command's server on 127.0.0.1, stopped with the test.
class ServedHost {
public:
    explicit ServedHost(const QString& hostFolder) {
        _process.start(QStringLiteral(VELLIS_MODEL_HOST_TOOL),
                       {QStringLiteral("serve"), hostFolder, QStringLiteral("--port"), QStringLiteral("0")});
        static const QRegularExpression serving(QStringLiteral("Serving (http://127\\.0\\.0\\.1:\\d+)"));
        QString output;
        while (!serving.match(output).hasMatch() && _process.waitForReadyRead(30'000))
            output += QString::fromUtf8(_process.readAllStandardOutput());
        const QRegularExpressionMatch match = serving.match(output);
        if (!match.hasMatch())
            ADD_FAILURE() << "the server did not start: " << _process.readAllStandardError().toStdString();
        _url = QUrl(match.captured(1));
    }

    ~ServedHost() {
        _process.terminate();
        if (!_process.waitForFinished(10'000)) {
            _process.kill();
            _process.waitForFinished();
        }
    }

    const QUrl& url() const { return _url; }

private:
    QProcess _process;
    QUrl _url;
};

// One GET, its status and body.
std::pair<int, QByteArray> fetch(const QUrl& url) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// Generated models, laid out, signed and served by the project's own model-host command, and
// downloaded, checked and run by the program's own download controller, model service, model-load
// checker, speech recogniser and language-model runtime: nothing between the host and the stored
// note is a stand-in.
class ModelHostEndToEndTest : public CaptureControllerFixture {
protected:
    ModelHostEndToEndTest() {
        recognizers = platformSpeechRecognizerFactory();
        llmRuntime = std::make_shared<LlamaCppRuntime>(desktopLlmDir());
        loadProbe = std::make_shared<ChildProcessLoadProbe>(VELLIS_MODEL_PROBE);
        QDir().mkpath(sources);
        writeTinyWhisperModel(QDir(sources).filePath(speechFile()));
        writeTinyGgufModel(QDir(sources).filePath(languageFile()), {}, 1, GgufAnswer::TitleAndPoint);
    }

    // Lays the models out and signs them with a key made for this test; gives its public key.
    QByteArray makeHost() {
        const CommandResult made =
            runModelHost({QStringLiteral("make"), sources, hostFolder, QStringLiteral("--key"), keyFile});
        EXPECT_EQ(made.exitCode, 0) << made.errors.toStdString();
        return printedPublicKey(made.output);
    }

    // The program's downloads go to this host and trust this key.
    void useHost(const QUrl& url, const QByteArray& publicKey) {
        modelHost.emplace(url);
        auto manifests = std::make_shared<ModelManifestLoader>(*modelHost, publicKey, StallLimit{&clock});
        modelFetcher = std::make_shared<VerifiedModelFileFetcher>(manifests, StallLimit{&clock});
        container->invalidate(modelServiceDependenciesProvider);
    }

    std::shared_ptr<ModelDownloadController> downloads() {
        return container->read(modelDownloadControllerProvider);
    }

    void expectNoModelFileLeft() {
        for (const QString& path :
             {speechModelPath(QStringLiteral("base")), desktopLlmPath(languageFile())}) {
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
            EXPECT_FALSE(QFileInfo::exists(downloadWorkingPath(path))) << path.toStdString();
        }
    }

    void expectFailure(const QString& cause) {
        const ModelDownloadState& state = downloads()->state();
        EXPECT_EQ(state.status, ModelDownloadStatus::error);
        const ModelDownloadBannerModel banner = ModelDownloadBannerModel::of(state);
        EXPECT_EQ(banner.text, "Model download failed.");
        EXPECT_EQ(banner.detail, cause);
        EXPECT_EQ(logged("model.download-failed").size(), 1);
    }

    QString sources = folder.file("downloaded-models");
    QString hostFolder = folder.file("host");
    QString keyFile = folder.file("keys/signing-key.pem");
};

TEST_F(ModelHostEndToEndTest, ModelsFromTheHostTurnAnImportedRecordingIntoAShapedNote) {
    const QByteArray publicKey = makeHost();
    const ServedHost served(hostFolder);
    useHost(served.url(), publicKey);

    runTask(downloads()->download());

    ASSERT_EQ(downloads()->state(), ModelDownloadState{})
        << downloads()->state().error.value_or("").toStdString();
    EXPECT_EQ(sha256OfFile(speechModelPath(QStringLiteral("base"))),
              sha256OfFile(QDir(sources).filePath(speechFile())));
    EXPECT_EQ(sha256OfFile(desktopLlmPath(languageFile())),
              sha256OfFile(QDir(sources).filePath(languageFile())));

    runTask(capture->importAudio(QStringLiteral(VELLIS_SPEECH_SAMPLE_WAV)));

    ASSERT_EQ(capture->state().stage, CaptureStage::done)
        << capture->state().error.value_or("").toStdString();
    const std::optional<Note> saved = note(*capture->state().savedNoteId);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->pending);
    ASSERT_TRUE(saved->rawTranscript);
    EXPECT_FALSE(saved->rawTranscript->trimmed().isEmpty());
    // The generated language model answers every prompt with a title line and one point.
    EXPECT_EQ(saved->title, "meeting plan");
    EXPECT_EQ(saved->summary, QStringList({"we will ship the beta and fix login today"}));
    EXPECT_FALSE(saved->blocks.isEmpty());
    ASSERT_TRUE(saved->audioPath);
    EXPECT_TRUE(QFile::exists(*saved->audioPath));
    ASSERT_TRUE(saved->captureStats);
    EXPECT_EQ(saved->captureStats->formatModel, "Gemma4 E2B");
}

TEST_F(ModelHostEndToEndTest, ATamperedFileIsRefusedAndNothingIsKept) {
    const QByteArray publicKey = makeHost();
    // The served copy changes after it was signed.
    QFile served(QDir(hostFolder).filePath(QStringLiteral("models/") + speechFile()));
    ASSERT_TRUE(served.open(QIODevice::Append));
    served.write("x");
    served.close();
    const ServedHost host(hostFolder);
    useHost(host.url(), publicKey);

    runTask(downloads()->download());

    expectFailure(QStringLiteral("The downloaded file did not match its checksum and was deleted."));
    EXPECT_TRUE(logged("model.download-failed")
                    .value(0)
                    .contains("whisper ModelIntegrityException: Integrity check failed for"));
    expectNoModelFileLeft();
}

TEST_F(ModelHostEndToEndTest, AManifestSignedWithAnotherKeyIsRefusedAndNothingIsKept) {
    makeHost();
    const ServedHost host(hostFolder);
    useHost(host.url(), TestSigningKey().publicKey());

    runTask(downloads()->download());

    expectFailure(QStringLiteral("The model host’s signed list of models was refused."));
    expectNoModelFileLeft();
}

TEST_F(ModelHostEndToEndTest, AStalledHostFailsAfterAMinuteAndNothingIsKept) {
    // Takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    useHost(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())),
            TestSigningKey().publicKey());

    QCoro::Task<> downloading = downloads()->download();
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> connection(silent.nextPendingConnection());
    processEvents();
    EXPECT_EQ(downloads()->state().status, ModelDownloadStatus::downloading);
    clock.advance(kDownloadStallTimeoutMs);
    ASSERT_TRUE(waitUntil([&] { return downloading.isReady(); }));

    expectFailure(QStringLiteral("The download stalled: nothing arrived for 60 seconds."));
    expectNoModelFileLeft();
}

// The command's own promises: a private key made once and kept out of what is served, only the
// catalogue's files served, and nothing outside the host folder reachable.
class ModelHostCommandTest : public ::testing::Test {
protected:
    ModelHostCommandTest() {
        QDir().mkpath(sources);
        writeFileBytes(QDir(sources).filePath(speechFile()), "speech weights");
        writeFileBytes(QDir(sources).filePath(QStringLiteral("notes.txt")), "not a model");
    }

    CommandResult make(const QString& key) {
        return runModelHost({QStringLiteral("make"), sources, hostFolder, QStringLiteral("--key"), key});
    }

    TempFolder folder;
    QString sources = folder.file("models");
    QString hostFolder = folder.file("host");
    QString keyFile = folder.file("keys/signing-key.pem");
};

TEST_F(ModelHostCommandTest, SignsTheCatalogueFilesWithOnePrivateKey) {
    const CommandResult first = make(keyFile);
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    const QByteArray publicKey = printedPublicKey(first.output);

    EXPECT_EQ(QFileInfo(keyFile).permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(QFileInfo(keyFile).absolutePath()).permissions() & 077, QFileDevice::Permissions());
    const QDir served(QDir(hostFolder).filePath(QStringLiteral("models")));
    EXPECT_EQ(
        served.entryList(QDir::Files, QDir::Name),
        QStringList({speechFile(), QStringLiteral("manifest.json"), QStringLiteral("manifest.json.sig")}));
    const ModelManifest manifest = ModelManifest::parseVerified(
        readFileBytes(served.filePath(QStringLiteral("manifest.json"))),
        readFileBytes(served.filePath(QStringLiteral("manifest.json.sig"))), publicKey);
    EXPECT_EQ(manifest.digests().size(), 1);
    EXPECT_EQ(manifest.digestFor(speechFile()), sha256Hex("speech weights"));

    // Run again after a model changed: the same key signs the new digest.
    writeFileBytes(QDir(sources).filePath(speechFile()), "newer speech weights");
    const CommandResult second = make(keyFile);
    ASSERT_EQ(second.exitCode, 0) << second.errors.toStdString();
    EXPECT_EQ(printedPublicKey(second.output), publicKey);
    EXPECT_EQ(ModelManifest::parseVerified(
                  readFileBytes(served.filePath(QStringLiteral("manifest.json"))),
                  readFileBytes(served.filePath(QStringLiteral("manifest.json.sig"))), publicKey)
                  .digestFor(speechFile()),
              sha256Hex("newer speech weights"));
}

TEST_F(ModelHostCommandTest, RefusesAKeyOthersMayReadOrOneInsideTheServedFolder) {
    ASSERT_EQ(make(keyFile).exitCode, 0);
    QFile::setPermissions(keyFile,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const CommandResult readable = make(keyFile);
    EXPECT_EQ(readable.exitCode, 1);
    EXPECT_TRUE(readable.errors.contains("chmod 600")) << readable.errors.toStdString();

    const QString servedKey = QDir(hostFolder).filePath(QStringLiteral("models/signing-key.pem"));
    const CommandResult inside = make(servedKey);
    EXPECT_EQ(inside.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(servedKey));
}

TEST_F(ModelHostCommandTest, ServesOnlyTheFilesOfItsModelsFolder) {
    ASSERT_EQ(make(keyFile).exitCode, 0);
    const ServedHost served(hostFolder);
    const ModelHost host(served.url());

    EXPECT_EQ(fetch(host.fileUrl(speechFile())), std::make_pair(200, QByteArray("speech weights")));
    EXPECT_EQ(fetch(host.manifestUrl()).first, 200);
    EXPECT_EQ(fetch(host.fileUrl(QStringLiteral("notes.txt"))).first, 404);
    // The key lies two folders up from the served files.
    EXPECT_EQ(
        fetch(QUrl(served.url().toString() + QStringLiteral("/models/..%2F..%2Fkeys%2Fsigning-key.pem")))
            .first,
        404);
    EXPECT_EQ(
        fetch(QUrl(served.url().toString() + QStringLiteral("/models/%2E%2E/%2E%2E/keys/signing-key.pem")))
            .first,
        404);
}

}  // namespace
}  // namespace vellis::testing
