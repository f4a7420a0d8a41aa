#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ModelFileVerifier.h"
#include "core/pipeline/models/ModelInstallRecord.h"
#include "core/pipeline/models/ModelIntegrityException.h"
#include "core/pipeline/models/StreamDownload.h"
#include "core/pipeline/speech/ModelFileFetcher.h"

#include "ManualClock.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "fakes/LoopbackModelHost.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::LoopbackModelHost;
using testing::ManualClock;
using testing::readFileBytes;
using testing::runTask;
using testing::sha256Hex;
using testing::TempFolder;
using testing::TestSigningKey;
using testing::writeFileBytes;
using Reason = ModelDownloadException::Reason;

const QString kModelName = QStringLiteral("model.gguf");

// Runs a task that must fail and returns its failure.
template <typename Error, typename T>
std::optional<Error> failureOf(QCoro::Task<T>&& task) {
    try {
        runTask(std::move(task));
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "the task did not fail as expected";
    return std::nullopt;
}

// A task started without waiting for it, so that the test can act while it runs.
struct Running {
    bool done = false;
    std::exception_ptr failure;
};

template <typename T>
std::shared_ptr<Running> start(QCoro::Task<T>&& task) {
    auto running = std::make_shared<Running>();
    auto runner = [](QCoro::Task<T> inner, std::shared_ptr<Running> state) -> QCoro::Task<> {
        try {
            co_await inner;
        } catch (...) {
            state->failure = std::current_exception();
        }
        state->done = true;
    };
    runner(std::move(task), running);
    return running;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10'000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class VerifiedDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        body = QByteArray(256 * 1024, 'm');
        for (qsizetype i = 0; i < body.size(); i += 7) body[i] = char(i % 251);
        host.serve(kModelName, {200, body});
        host.serveSignedManifest({{kModelName, sha256Hex(body)}}, key);
        manifests = std::make_shared<ModelManifestLoader>(host.host(), key.publicKey(), StallLimit{&clock});
    }

    QCoro::Task<DownloadedFile> download(std::shared_ptr<DownloadCancelToken> cancel = {}) {
        return downloadVerifiedModelFile(
            destination, kModelName, host.fileUrl(kModelName), [this](double f) { progress.push_back(f); },
            std::move(cancel), manifests, limits);
    }

    void placeEarlierModel() {
        ASSERT_TRUE(QDir().mkpath(folder.file("llm_models")));
        writeFileBytes(destination, "old model");
    }

    bool leftNothingBehind() const {
        return !QFile::exists(destination) && !QFile::exists(destination + ".part");
    }

    TempFolder folder;
    QString destination = folder.file("llm_models/" + kModelName);
    QByteArray body;
    LoopbackModelHost host;
    TestSigningKey key;
    ManualClock clock;
    std::shared_ptr<ModelManifestLoader> manifests;
    DownloadLimits limits{1024 * 1024, StallLimit{&clock}};
    std::vector<double> progress;
};

TEST_F(VerifiedDownloadTest, VerifiedFileReplacesTheDestinationWithProgressAndItsStreamedDigest) {
    placeEarlierModel();
    ModelInstallRecord record = ModelInstallRecord::beside(destination);
    record.put(kModelName, {9, sha256Hex("old model"), ModelInstallEntry::LoadCheck::passed, QString()});

    const DownloadedFile placed = runTask(download());

    // The new file's size and digest are recorded; its load is checked before anything loads it.
    EXPECT_EQ(
        record.entry(kModelName),
        (ModelInstallEntry{body.size(), sha256Hex(body), ModelInstallEntry::LoadCheck::pending, QString()}));

    EXPECT_EQ(readFileBytes(destination), body);
    EXPECT_FALSE(QFile::exists(destination + ".part"));
    EXPECT_EQ(placed.path, destination);
    EXPECT_EQ(placed.size, body.size());
    EXPECT_EQ(placed.sha256, sha256Hex(body));
    ASSERT_GE(progress.size(), 2u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_EQ(host.requests(), QStringList({kModelName, "manifest.json", "manifest.json.sig"}));
}

TEST_F(VerifiedDownloadTest, ResponseWithoutLengthReportsOnlyTheFinalProgress) {
    host.serve(kModelName, {200, body, false});

    runTask(download());

    EXPECT_EQ(readFileBytes(destination), body);
    EXPECT_EQ(progress, std::vector<double>({1.0}));
}

TEST_F(VerifiedDownloadTest, HostFailuresNameTheirCause) {
    // A port nobody listens on: bound once, then let go.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl nowhere(
        QStringLiteral("http://127.0.0.1:%1/models/%2").arg(closed.serverPort()).arg(kModelName));
    closed.close();
    host.serve(kModelName, {404, "gone"});

    const auto refused = failureOf<ModelDownloadException>(streamDownload(destination, {}, nowhere));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->reason(), Reason::hostUnreachable) << refused->message();

    const auto missing = failureOf<ModelDownloadException>(download());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->message(), "Download failed (HTTP 404) for " + host.fileUrl(kModelName).toString());
    EXPECT_EQ(missing->reason(), Reason::httpError);
    EXPECT_EQ(missing->httpStatus(), 404);
    EXPECT_TRUE(leftNothingBehind());
}

TEST_F(VerifiedDownloadTest, BodiesThatBreakTheirLimitsAreCutOffWithoutAFileLeft) {
    struct Case {
        const char* name;
        LoopbackModelHost::File file;
        Reason reason;
    };
    limits.maxBytes = 64 * 1024;
    const QByteArray small = body.left(limits.maxBytes);
    const std::vector<Case> cases = {
        {"announced past the limit", {200, body}, Reason::tooLarge},
        {"past the limit without a length", {200, body, false}, Reason::tooLarge},
        {"without end", {200, small, false, -1, -1, false, true}, Reason::tooLarge},
        {"shorter than announced", {200, small.left(1000), true, -1, 2000}, Reason::incomplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeEarlierModel();
        host.serve(kModelName, c.file);

        const auto failure = failureOf<ModelDownloadException>(download());

        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->reason(), c.reason) << failure->message();
        EXPECT_EQ(readFileBytes(destination), "old model");
        EXPECT_FALSE(QFile::exists(destination + ".part"));
    }
    // Exactly at the limit is still a whole file.
    host.serve(kModelName, {200, small});
    host.serveSignedManifest({{kModelName, sha256Hex(small)}}, key);
    EXPECT_EQ(runTask(download()).size, limits.maxBytes);
}

TEST_F(VerifiedDownloadTest, ASilentTransferFailsAfterTheStallLimit) {
    struct Case {
        const char* name;
        QString silentFile;
        LoopbackModelHost::File file;
    };
    const std::vector<Case> cases = {
        {"model file never answered", kModelName, {200, body, true, -1, -1, true}},
        {"model body stops midway", kModelName, {200, body, true, 1024}},
        {"manifest never answered", "manifest.json", {200, {}, true, -1, -1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        progress.clear();
        host.serve(c.silentFile, c.file);
        const qsizetype requestsBefore = host.requests().size();

        const std::shared_ptr<Running> running = start(download());
        ASSERT_TRUE(waitUntil([&] { return host.requests().mid(requestsBefore).contains(c.silentFile); }));
        // Every byte before the hold is in: the wait that follows is the last one.
        if (c.file.holdAfter > 0) {
            ASSERT_TRUE(waitUntil(
                [&] { return !progress.empty() && progress.back() * body.size() >= c.file.holdAfter; }));
        }
        testing::processEvents(10);
        clock.advance(kDownloadStallTimeoutMs - 1);
        testing::processEvents(10);
        EXPECT_FALSE(running->done);

        clock.advance(1);
        ASSERT_TRUE(waitUntil([&] { return running->done; }));
        ASSERT_TRUE(running->failure);
        try {
            std::rethrow_exception(running->failure);
        } catch (const ModelDownloadException& error) {
            EXPECT_EQ(error.reason(), Reason::stalled) << error.message();
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        EXPECT_TRUE(leftNothingBehind());
        host.releaseHeld();
    }
}

TEST_F(VerifiedDownloadTest, AFullDiskFailsTheDownloadAsSuch) {
    placeEarlierModel();
    ASSERT_TRUE(QFile::link("/dev/full", destination + ".part"));

    const auto failure = failureOf<ModelFileException>(download());

    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isDiskFull()) << failure->message();
    EXPECT_EQ(readFileBytes(destination), "old model");
    EXPECT_FALSE(QFileInfo(destination + ".part").isSymLink());
}

// The program's fetcher holds every file to the size the catalogue gives it: a host announcing more
// is refused before a byte is written, and a name the catalogue does not know is never asked for.
TEST_F(VerifiedDownloadTest, TheFetcherHoldsEachCatalogueFileToItsSize) {
    const QString speechFile = speechModelFileName(QStringLiteral("base"));
    const qint64 limit = *modelDownloadByteLimit(speechFile);
    EXPECT_GT(limit, qint64(kSpeechModelDownloadSizeMb) * 1'000'000);
    host.serve(speechFile, {200, body, true, -1, limit + 1});
    host.serveSignedManifest({{speechFile, sha256Hex(body)}}, key);
    VerifiedModelFileFetcher fetcher(manifests, StallLimit{&clock});
    const QString target = folder.file(speechFile);

    const auto tooLarge = failureOf<ModelDownloadException>(
        fetcher.fetch(target, speechFile, host.fileUrl(speechFile), {}, {}));
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->reason(), Reason::tooLarge);
    EXPECT_FALSE(QFile::exists(target + ".part"));

    host.serve(speechFile, {200, body});
    runTask(fetcher.fetch(target, speechFile, host.fileUrl(speechFile), {}, {}));
    EXPECT_EQ(readFileBytes(target), body);

    const qsizetype requests = host.requests().size();
    EXPECT_THROW(
        runTask(fetcher.fetch(folder.file("other.bin"), "other.bin", host.fileUrl("other.bin"), {}, {})),
        ModelFileException);
    EXPECT_EQ(host.requests().size(), requests);
}

TEST_F(VerifiedDownloadTest, CancelMidwayLeavesTheDestinationUntouched) {
    placeEarlierModel();
    host.serve(kModelName, {200, body, true, 1024});
    auto cancel = std::make_shared<DownloadCancelToken>();
    auto task = streamDownload(
        destination,
        [&](double) {
            cancel->cancel();
            host.releaseHeld();
        },
        host.fileUrl(kModelName), cancel);

    failureOf<DownloadCancelledException>(std::move(task));

    EXPECT_EQ(readFileBytes(destination), "old model");
    EXPECT_FALSE(QFile::exists(destination + ".part"));
}

TEST_F(VerifiedDownloadTest, CancelBeforeTheStartSendsNoRequest) {
    auto cancel = std::make_shared<DownloadCancelToken>();
    cancel->cancel();

    failureOf<DownloadCancelledException>(download(cancel));

    EXPECT_TRUE(host.requests().isEmpty());
    EXPECT_TRUE(leftNothingBehind());
}

TEST_F(VerifiedDownloadTest, DigestMismatchNeverReachesTheModelPath) {
    host.serveSignedManifest({{kModelName, sha256Hex("something else")}}, key);

    const auto failure = failureOf<ModelIntegrityException>(download());

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "ModelIntegrityException: Integrity check failed for \"" + destination +
                                      ".part\": expected " + sha256Hex("something else") + ", got " +
                                      sha256Hex(body) + ".");
    EXPECT_EQ(failure->failedCheck(), ModelIntegrityException::Check::fileDigest);
    EXPECT_TRUE(leftNothingBehind());
}

TEST_F(VerifiedDownloadTest, DigestMismatchKeepsAnEarlierFileAndItsRecordInPlace) {
    placeEarlierModel();
    const ModelInstallEntry earlier{9, sha256Hex("old model"), ModelInstallEntry::LoadCheck::passed,
                                    QString()};
    ModelInstallRecord::beside(destination).put(kModelName, earlier);
    host.serveSignedManifest({{kModelName, sha256Hex("something else")}}, key);

    failureOf<ModelIntegrityException>(download());

    EXPECT_EQ(readFileBytes(destination), "old model");
    EXPECT_FALSE(QFile::exists(destination + ".part"));
    EXPECT_EQ(ModelInstallRecord::beside(destination).entry(kModelName), earlier);
}

TEST_F(VerifiedDownloadTest, UpperCaseDigestMatches) {
    host.serveSignedManifest({{kModelName, sha256Hex(body).toUpper()}}, key);

    runTask(download());

    EXPECT_EQ(readFileBytes(destination), body);
    EXPECT_EQ(ModelInstallRecord::beside(destination).entry(kModelName)->sha256, sha256Hex(body));
}

TEST_F(VerifiedDownloadTest, ManifestFailuresRefuseTheFile) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString expected;
        ModelIntegrityException::Check check;
    };
    using Check = ModelIntegrityException::Check;
    TestSigningKey otherKey;
    const QString manifestUrl = host.fileUrl("manifest.json").toString();
    const QString signatureUrl = host.fileUrl("manifest.json.sig").toString();
    const QString invalid = QStringLiteral(
        "ModelIntegrityException: Model manifest signature is invalid — refusing to trust it.");
    const QByteArray oversized(ModelManifestLoader::maxFileBytes + 1, ' ');
    const std::vector<Case> cases = {
        {"SignedByAnotherKey", [&] { host.serveSignedManifest({{kModelName, sha256Hex(body)}}, otherKey); },
         invalid, Check::manifestTrust},
        {"SignatureOfAReformattedCopy",
         [&] {
             const QByteArray manifest = testing::manifestJson({{kModelName, sha256Hex(body)}});
             host.serve("manifest.json", {200, manifest});
             host.serve("manifest.json.sig",
                        {200, key.signatureFile(QByteArray(manifest).replace(", ", ","))});
         },
         invalid, Check::manifestTrust},
        {"SignatureNotBase64", [&] { host.serve("manifest.json.sig", {200, "not base64 !!"}); }, invalid,
         Check::manifestTrust},
        {"NoEntryForTheFile", [&] { host.serveSignedManifest({{"other.bin", sha256Hex(body)}}, key); },
         QStringLiteral("ModelIntegrityException: No manifest entry for \"model.gguf\" — refusing to load an "
                        "unverified artifact."),
         Check::manifestEntry},
        {"ManifestServerError", [&] { host.serve("manifest.json", {500, "boom"}); },
         "ModelIntegrityException: Manifest fetch failed (HTTP 500) for " + manifestUrl + ".",
         Check::manifestFetch},
        {"ManifestAnnouncedPastTheCap", [&] { host.serve("manifest.json", {200, oversized}); },
         "ModelIntegrityException: " + manifestUrl + " is larger than 1048576 bytes — refusing it.",
         Check::manifestTrust},
        {"ManifestPastTheCapWithoutLength", [&] { host.serve("manifest.json", {200, oversized, false}); },
         "ModelIntegrityException: " + manifestUrl + " is larger than 1048576 bytes — refusing it.",
         Check::manifestTrust},
        {"SignatureWithoutEnd",
         [&] { host.serve("manifest.json.sig", {200, QByteArray(4096, 'A'), false, -1, -1, false, true}); },
         "ModelIntegrityException: " + signatureUrl + " is larger than 1048576 bytes — refusing it.",
         Check::manifestTrust},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.arrange();

        const auto failure = failureOf<ModelIntegrityException>(download());

        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), c.expected);
        EXPECT_EQ(failure->failedCheck(), c.check);
        EXPECT_TRUE(leftNothingBehind());
    }
}

TEST_F(VerifiedDownloadTest, AManifestOfExactlyTheCapIsRead) {
    QByteArray manifest = testing::manifestJson({{kModelName, sha256Hex(body)}});
    manifest.append(QByteArray(ModelManifestLoader::maxFileBytes - manifest.size(), ' '));
    host.serve("manifest.json", {200, manifest, false});
    host.serve("manifest.json.sig", {200, key.signatureFile(manifest)});

    runTask(download());

    EXPECT_EQ(readFileBytes(destination), body);
}

TEST_F(VerifiedDownloadTest, ManifestIsKeptOnlyOnceVerified) {
    host.serve("manifest.json", {500, "boom"});
    failureOf<ModelIntegrityException>(download());

    host.serveSignedManifest({{kModelName, sha256Hex(body)}}, key);
    // The kept manifest serves every later download, not only the next one.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        runTask(download());
        EXPECT_EQ(readFileBytes(destination), body);
    }

    EXPECT_EQ(host.requests().count("manifest.json"), 2);
    EXPECT_EQ(host.requests().count("manifest.json.sig"), 1);
}

// A speech model's file name is built at run time and lives on the heap: the download must hand it
// back to its owner intact, however often it runs.
TEST_F(VerifiedDownloadTest, AFileNameBuiltAtRunTimeSurvivesRepeatedDownloads) {
    const QString fileName = QString("ggml-") + QString::number(7) + QString(".bin");
    const QString expectedName = "ggml-7.bin";
    host.serve(fileName, {200, body});
    host.serveSignedManifest({{fileName, sha256Hex(body)}}, key);
    const QString target = folder.file("whisper_models/" + fileName);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(target);
        runTask(
            downloadVerifiedModelFile(target, fileName, host.fileUrl(fileName), {}, {}, manifests, limits));
        EXPECT_EQ(readFileBytes(target), body);
        EXPECT_EQ(fileName, expectedName);
    }
    EXPECT_EQ(host.requests().count(expectedName), 2);
}

TEST(ModelManifest, ReadsArtifactsOnlyFromAVerifiedManifest) {
    TestSigningKey key;
    auto parse = [&](const QByteArray& json) {
        return ModelManifest::parseVerified(json, "  " + key.signatureFile(json) + "\r\n", key.publicKey());
    };

    const ModelManifest manifest = parse(R"({"artifacts": {"a.bin": "ABCDEF"}, "note": 1})");
    EXPECT_EQ(manifest.digestFor("a.bin"), "abcdef");

    for (const QByteArray& json : {QByteArray("[]"), QByteArray(R"({"files": {}})"),
                                   QByteArray(R"({"artifacts": {"a.bin": 5}})"), QByteArray("{not json")}) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_THROW(parse(json), ModelManifestFormatException);
    }
}

TEST(VerifyModelFile, ComparesTheStreamedDigestInEitherCase) {
    TempFolder folder;
    const QString path = folder.file("weights.bin");
    writeFileBytes(path, "weights");

    runTask(verifyModelFile(path, sha256Hex("weights").toUpper()));
    EXPECT_THROW(runTask(verifyModelFile(path, sha256Hex("other"))), ModelIntegrityException);
    EXPECT_THROW(runTask(verifyModelFile(folder.file("missing.bin"), sha256Hex("weights"))),
                 ModelFileException);
}

}  // namespace
}  // namespace vellis
