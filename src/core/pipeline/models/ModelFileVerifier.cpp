#include "core/pipeline/models/ModelFileVerifier.h"

#include "base/framework/RunOnWorker.h"
#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ModelInstallRecord.h"
#include "core/pipeline/models/ModelIntegrityException.h"
#include "core/pipeline/models/Sha256Stream.h"

#include <QFile>

#include <exception>
#include <vector>

namespace vellis {
namespace {

void checkDigest(const QString& path, const QString& expectedDigest, const QString& digest) {
    if (digest != expectedDigest.toLower()) {
        throw ModelIntegrityException(QStringLiteral("Integrity check failed for \"") + path +
                                      QStringLiteral("\": expected ") + expectedDigest +
                                      QStringLiteral(", got ") + digest + QStringLiteral("."));
    }
}

}  // namespace

QString sha256OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ModelFileException(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") +
                                 file.errorString());
    }
    Sha256Stream hash;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const qint64 read = file.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (read < 0) {
            throw ModelFileException(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") +
                                     file.errorString());
        }
        if (read == 0) break;
        hash.update(buffer.data(), read);
    }
    return hash.finishHex();
}

QCoro::Task<> verifyModelFile(QString path, QString expectedDigest) {
    // Model files run to gigabytes: hash them on a worker so the interface stays responsive.
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    QCoro::Task<QString> hashing = runOnWorker([path] { return sha256OfFile(path); });
    const QString digest = co_await hashing;
    checkDigest(path, expectedDigest, digest);
}

QCoro::Task<> verifyDownloadedArtifact(QString path, QString fileName,
                                       std::shared_ptr<ModelManifestLoader> manifests) {
    std::exception_ptr failure;
    try {
        const ModelManifest manifest = co_await manifests->load();
        co_await verifyModelFile(path, manifest.digestFor(fileName));
    } catch (const std::exception&) {
        failure = std::current_exception();  // raised once the partial file is gone
    }
    if (failure) {
        QFile::remove(path);
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> verifyDownloadedDigest(DownloadedFile file, QString fileName,
                                     std::shared_ptr<ModelManifestLoader> manifests) {
    std::exception_ptr failure;
    try {
        const ModelManifest manifest = co_await manifests->load();
        checkDigest(file.path, manifest.digestFor(fileName), file.sha256);
    } catch (const std::exception&) {
        failure = std::current_exception();  // raised once the partial file is gone
    }
    if (failure) {
        QFile::remove(file.path);
        std::rethrow_exception(failure);
    }
}

QCoro::Task<DownloadedFile> downloadVerifiedModelFile(QString destinationPath, QString fileName, QUrl url,
                                                      DownloadProgress onProgress,
                                                      std::shared_ptr<DownloadCancelToken> cancel,
                                                      std::shared_ptr<ModelManifestLoader> manifests,
                                                      DownloadLimits limits) {
    // The check and the task are named locals: a lambda or task written inside the co_await
    // expression is a temporary that some compilers destroy twice, releasing its captures early.
    DownloadedFileCheck verifyBeforeMove = [fileName, manifests](DownloadedFile workingFile) {
        return verifyDownloadedDigest(std::move(workingFile), fileName, manifests);
    };
    QCoro::Task<DownloadedFile> downloading = streamDownload(
        destinationPath, std::move(onProgress), url, std::move(cancel), std::move(verifyBeforeMove), limits);
    DownloadedFile placed = co_await downloading;
    ModelInstallRecord::recordVerifiedDownload(placed.path, placed.size, placed.sha256);
    co_return placed;
}

}  // namespace vellis
