#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ModelFileVerifier.h"
#include "core/pipeline/models/ModelIntegrityException.h"
#include "core/pipeline/models/StreamDownload.h"

#include "fakes/LoopbackModelHost.h"
#include "QtPrinting.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::LoopbackModelHost;
using testing::readFileBytes;
using testing::runTask;
using testing::sha256Hex;
using testing::TempFolder;
using testing::TestSigningKey;
using testing::writeFileBytes;

const QString kModelName =
    QStringLiteral("model.litertlm");  // Runs a task that must fail and returns the text of its failure.
template <typename Error>
QString failureOf(QCoro::Task<>&& task) {
    try {
        runTask(std::move(task));
    } catch (const Error& error) {
        return QString::fromUtf8(error.what());
    }
    ADD_FAILURE() << "the task did not fail as expected";
    return {};
}

class VerifiedDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        body = QByteArray(256 * 1024, 'm');
        for (qsizetype i = 0; i < body.size(); i += 7) body[i] = char(i % 251);
        host.serve(kModelName, {200, body});
        host.serveSignedManifest({{kModelName, sha256Hex(body)}}, key);
    }

    QCoro::Task<> download(std::shared_ptr<DownloadCancelToken> cancel = {}) {
        return downloadVerifiedModelFile(
            destination, kModelName, host.fileUrl(kModelName), [this](double f) { progress.push_back(f); },
            std::move(cancel), manifests);
    }

    bool leftNothingBehind() const {
        return !QFile::exists(destination) && !QFile::exists(destination + ".part");
    }

    TempFolder folder;
    QString destination = folder.file("llm_models/" + kModelName);
    QByteArray body;
    LoopbackModelHost host;
    TestSigningKey key;
    ModelManifestLoader manifests{host.host(), key.publicKey()};
    std::vector<double> progress;
};

TEST_F(VerifiedDownloadTest, VerifiedFileReplacesTheDestinationWithProgress) {
    ASSERT_TRUE(QDir().mkpath(folder.file("llm_models")));
    writeFileBytes(destination, "old model");

    runTask(download());

    EXPECT_EQ(readFileBytes(destination), body);
    EXPECT_FALSE(QFile::exists(destination + ".part"));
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

TEST_F(VerifiedDownloadTest, ErrorStatusFailsWithTheStatusAndAddress) {
    host.serve(kModelName, {404, "gone"});

    const QString message = failureOf<ModelDownloadException>(download());

    EXPECT_EQ(message, "Download failed (HTTP 404) for " + host.fileUrl(kModelName).toString());
    EXPECT_TRUE(leftNothingBehind());
}

TEST_F(VerifiedDownloadTest, CancelMidwayLeavesTheDestinationUntouched) {
    ASSERT_TRUE(QDir().mkpath(folder.file("llm_models")));
    writeFileBytes(destination, "old model");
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

    const QString message = failureOf<ModelIntegrityException>(download());

    EXPECT_EQ(message, "ModelIntegrityException: Integrity check failed for \"" + destination +
                           ".part\": expected " + sha256Hex("something else") + ", got " + sha256Hex(body) +
                           ".");
    EXPECT_TRUE(leftNothingBehind());
}

TEST_F(VerifiedDownloadTest, DigestMismatchKeepsAnEarlierFileInPlace) {
    ASSERT_TRUE(QDir().mkpath(folder.file("llm_models")));
    writeFileBytes(destination, "old model");
    host.serveSignedManifest({{kModelName, sha256Hex("something else")}}, key);

    failureOf<ModelIntegrityException>(download());

    EXPECT_EQ(readFileBytes(destination), "old model");
    EXPECT_FALSE(QFile::exists(destination + ".part"));
}

TEST_F(VerifiedDownloadTest, UpperCaseDigestMatches) {
    host.serveSignedManifest({{kModelName, sha256Hex(body).toUpper()}}, key);

    runTask(download());

    EXPECT_EQ(readFileBytes(destination), body);
}

TEST_F(VerifiedDownloadTest, ManifestFailuresRefuseTheFile) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString expected;
    };
    TestSigningKey otherKey;
    const QString manifestUrl = host.fileUrl("manifest.json").toString();
    const std::vector<Case> cases = {
        {"SignedByAnotherKey",
         [&] {
             host.serveSignedManifest({{kModelName, sha256Hex(body)}}, otherKey);
         },
         QStringLiteral(
             "ModelIntegrityException: Model manifest signature is invalid — refusing to trust it.")},
        {"SignatureOfAReformattedCopy",
         [&] {
             const QByteArray manifest = testing::manifestJson({{kModelName, sha256Hex(body)}});
             host.serve("manifest.json", {200, manifest});
             host.serve("manifest.json.sig",
                        {200, key.signatureFile(QByteArray(manifest).replace(", ", ","))});
         },
         QStringLiteral(
             "ModelIntegrityException: Model manifest signature is invalid — refusing to trust it.")},
        {"SignatureNotBase64",
         [&] {
             host.serve("manifest.json.sig", {200, "not base64 !!"});
         },
         QStringLiteral(
             "ModelIntegrityException: Model manifest signature is invalid — refusing to trust it.")},
        {"NoEntryForTheFile",
         [&] {
             host.serveSignedManifest({{"other.bin", sha256Hex(body)}}, key);
         },
         QStringLiteral(
             "ModelIntegrityException: No manifest entry for \"model.litertlm\" — refusing to load an "
             "unverified artifact.")},
        {"ManifestServerError",
         [&] {
             host.serve("manifest.json", {500, "boom"});
         },
         "ModelIntegrityException: Manifest fetch failed (HTTP 500) for " + manifestUrl + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.arrange();
        ModelManifestLoader freshManifests(host.host(), key.publicKey());

        const QString message = failureOf<ModelIntegrityException>(downloadVerifiedModelFile(
            destination, kModelName, host.fileUrl(kModelName), {}, {}, freshManifests));

        EXPECT_EQ(message, c.expected);
        EXPECT_TRUE(leftNothingBehind());
    }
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
        runTask(downloadVerifiedModelFile(target, fileName, host.fileUrl(fileName), {}, {}, manifests));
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
