#include "core/pipeline/models/ModelInstallRecord.h"
#include "core/pipeline/models/ModelManifestLoader.h"
#include "core/pipeline/speech/ModelFileGate.h"

#include "QtPrinting.h"
#include "TestSupport.h"
#include "fakes/LoopbackModelHost.h"
#include "fakes/ScriptedLoadProbe.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace vellis {
namespace {

using LoadCheck = ModelInstallEntry::LoadCheck;
using Status = ModelFileState::Status;
using testing::runTask;
using testing::sha256Hex;
using testing::writeFileBytes;

const QString kName = QStringLiteral("ggml-base.bin");
const QByteArray kBody = "speech model bytes";

class ModelFileGateTest : public ::testing::Test {
public:  // the case tables arrange the fixture from outside
    ModelFileGate& gate() {
        if (!_gate)
            _gate = std::make_unique<ModelFileGate>(
                probe, manifests, [this](auto event, auto detail) { logged << event + ": " + detail; });
        return *_gate;
    }
    // A later launch: nothing of this run is remembered but the record.
    void relaunch() { _gate.reset(); }

    ModelInstallRecord record() const { return ModelInstallRecord(folder.path()); }
    void recordEntry(qint64 size, LoadCheck check, const QString& problem = {}) {
        record().put(kName, {size, sha256Hex(kBody), check, problem});
    }
    ModelFileState checked() { return runTask(gate().check(path, ModelKind::speech)); }

    testing::TempFolder folder;
    const QString path = folder.file(kName);
    std::shared_ptr<testing::ScriptedLoadProbe> probe = std::make_shared<testing::ScriptedLoadProbe>();
    testing::LoopbackModelHost host;
    testing::TestSigningKey key;
    std::shared_ptr<ModelManifestLoader> manifests =
        std::make_shared<ModelManifestLoader>(host.host(), key.publicKey());
    QStringList logged;

private:
    std::unique_ptr<ModelFileGate> _gate;
};

TEST_F(ModelFileGateTest, TheStateComesFromTheFilesSizeAndItsRecordAlone) {
    struct Case {
        const char* name;
        std::function<void(ModelFileGateTest&)> arrange;
        Status status;
        const char* reason;  // unusable: what the problem says after the file's name
    };
    const auto placed = [](ModelFileGateTest& t) { writeFileBytes(t.path, kBody); };
    const Case cases[] = {
        {"no file", [](auto&) {}, Status::missing, nullptr},
        {"an empty file", [](auto& t) { writeFileBytes(t.path, ""); }, Status::missing, nullptr},
        {"no record", placed, Status::unchecked, nullptr},
        {"load not yet checked",
         [&](auto& t) {
             placed(t);
             t.recordEntry(kBody.size(), LoadCheck::pending);
         },
         Status::unchecked, nullptr},
        {"checked and loads",
         [&](auto& t) {
             placed(t);
             t.recordEntry(kBody.size(), LoadCheck::passed);
         },
         Status::usable, nullptr},
        {"does not load",
         [&](auto& t) {
             placed(t);
             t.recordEntry(kBody.size(), LoadCheck::failed, "the loader stopped on a fault in the file");
         },
         Status::unusable, "the loader stopped on a fault in the file"},
        // Damaged or replaced since its download: the size tells, without hashing.
        {"another size than recorded",
         [&](auto& t) {
             placed(t);
             t.recordEntry(kBody.size() + 1, LoadCheck::passed);
         },
         Status::unusable, "it has changed since it was downloaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        QFile::remove(record().path());
        c.arrange(*this);
        const ModelFileState state = gate().stateOf(path, ModelKind::speech);
        EXPECT_EQ(state.status, c.status);
        EXPECT_EQ(state.fileName, kName);
        if (c.reason) {
            EXPECT_EQ(state.problem, "The speech model ggml-base.bin cannot be used: " + QString(c.reason) +
                                         ". Download it again from AI & models in Settings.");
        } else {
            EXPECT_EQ(state.problem, QString());
        }
    }
    EXPECT_TRUE(probe->calls.empty());
    EXPECT_TRUE(host.requests().isEmpty());
}

TEST_F(ModelFileGateTest, ADownloadedFileIsLoadCheckedOnceBeforeUseAndRememberedAcrossLaunches) {
    writeFileBytes(path, kBody);
    recordEntry(kBody.size(), LoadCheck::pending);

    // Two callers at once share the one check.
    auto first = gate().check(path, ModelKind::speech);
    auto second = gate().check(path, ModelKind::speech);
    EXPECT_TRUE(runTask(std::move(first)).isUsable());
    EXPECT_TRUE(runTask(std::move(second)).isUsable());
    ASSERT_EQ(probe->calls.size(), 1u);
    EXPECT_EQ(probe->calls[0].path, path);

    relaunch();
    EXPECT_TRUE(gate().stateOf(path, ModelKind::speech).isUsable());
    EXPECT_TRUE(checked().isUsable());
    EXPECT_EQ(probe->calls.size(), 1u);
    EXPECT_EQ(record().entry(kName)->loadCheck, LoadCheck::passed);
}

TEST_F(ModelFileGateTest, AFileThatDoesNotLoadIsRefusedByNameAndReportedOncePerRun) {
    writeFileBytes(path, kBody);
    recordEntry(kBody.size(), LoadCheck::pending);
    probe->refused = {kName};

    const ModelFileState state = checked();
    EXPECT_EQ(state.status, Status::unusable);
    EXPECT_TRUE(state.problem.contains(kName));
    EXPECT_TRUE(state.problem.contains(probe->refusedDetail));
    EXPECT_TRUE(state.problem.contains("Download it again"));
    checked();
    EXPECT_EQ(logged, QStringList{"model.unusable: " + state.problem});

    // Refused for good: a later launch neither loads it again nor needs to.
    relaunch();
    EXPECT_EQ(checked(), state);
    EXPECT_EQ(probe->calls.size(), 1u);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(logged.size(), 2);
}

// Files put in place before the program kept records: a digest check once, then the load check.
TEST_F(ModelFileGateTest, AFileWithoutARecordIsVerifiedByItsDigestOnce) {
    struct Case {
        const char* name;
        std::function<void(ModelFileGateTest&)> serveManifest;
        Status status;
        bool probed;
        std::optional<ModelInstallEntry> recorded;
        Status afterRelaunch;
    };
    const Case cases[] = {
        {"the published file",
         [](auto& t) { t.host.serveSignedManifest({{kName, sha256Hex(kBody).toUpper()}}, t.key); },
         Status::usable, true, ModelInstallEntry{kBody.size(), sha256Hex(kBody), LoadCheck::passed, {}},
         Status::usable},
        {"another file under its name",
         [](auto& t) { t.host.serveSignedManifest({{kName, sha256Hex("the real model")}}, t.key); },
         Status::unusable, false,
         ModelInstallEntry{
             kBody.size(), {}, LoadCheck::failed, "it is not the file the model host publishes"},
         Status::unusable},
        // Offline: the load check alone decides for this run, and the digest is checked next time.
        {"no manifest to be had", [](auto&) {}, Status::usable, true, std::nullopt, Status::unchecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(record().path());
        writeFileBytes(path, kBody);
        probe->calls.clear();
        host.serve("manifest.json", {404, "gone"});
        c.serveManifest(*this);
        manifests = std::make_shared<ModelManifestLoader>(host.host(), key.publicKey());
        relaunch();

        EXPECT_EQ(checked().status, c.status);
        EXPECT_EQ(!probe->calls.empty(), c.probed);
        EXPECT_EQ(record().entry(kName), c.recorded);
        relaunch();
        EXPECT_EQ(gate().stateOf(path, ModelKind::speech).status, c.afterRelaunch);
    }
}

TEST_F(ModelFileGateTest, ACheckThatCannotBeMadeLeavesTheFileForTheNextTry) {
    writeFileBytes(path, kBody);
    recordEntry(kBody.size(), LoadCheck::pending);
    probe->failure = QStringLiteral("The model checker is missing");

    auto first = gate().check(path, ModelKind::speech);
    auto second = gate().check(path, ModelKind::speech);
    EXPECT_THROW(runTask(std::move(first)), ModelProbeError);
    EXPECT_THROW(runTask(std::move(second)), ModelProbeError);
    // Says nothing about the file: it is not refused, and only the failed check is reported, once.
    EXPECT_EQ(gate().stateOf(path, ModelKind::speech).status, Status::unchecked);
    EXPECT_THROW(checked(), ModelProbeError);
    EXPECT_EQ(logged, QStringList{"model.check-failed: The model checker is missing"});

    probe->failure.reset();
    EXPECT_TRUE(checked().isUsable());
}

}  // namespace
}  // namespace vellis
