#include "fakes/ScriptedLoadProbe.h"

#include "core/pipeline/models/ModelHost.h"
#include "core/pipeline/models/ModelManifestLoader.h"
#include "fakes/LoopbackModelHost.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

namespace vellis::testing {

QCoro::Task<ModelProbeResult> ScriptedLoadProbe::probe(ModelKind kind, QString path) {
    calls.push_back({kind, path});
    if (onProbe) onProbe(path);
    co_await suspendFor(2);
    if (failure) throw ModelProbeError(*failure);
    if (refused.contains(QFileInfo(path).fileName())) co_return ModelProbeResult{false, refusedDetail};
    co_return ModelProbeResult{true, QString()};
}

std::shared_ptr<ModelFileGate> offlineModelFileGate(std::shared_ptr<ModelLoadProbe> probe,
                                                    ModelFileGate::EventLogger logEvent) {
    // Nothing listens on the discard port: every manifest fetch fails at once.
    auto unreachable = std::make_shared<ModelManifestLoader>(
        ModelHost(QUrl(QStringLiteral("http://127.0.0.1:9"))), QByteArray(32, '\0'));
    return std::make_shared<ModelFileGate>(std::move(probe), std::move(unreachable), std::move(logEvent));
}

void installModelFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFileBytes(path, bytes);
    ModelInstallRecord::beside(path).put(
        QFileInfo(path).fileName(),
        {bytes.size(), sha256Hex(bytes), ModelInstallEntry::LoadCheck::passed, QString()});
}

void recordModelDownload(const QString& path) {
    const QByteArray bytes = readFileBytes(path);
    ModelInstallRecord::recordVerifiedDownload(path, bytes.size(), sha256Hex(bytes));
}

}  // namespace vellis::testing
