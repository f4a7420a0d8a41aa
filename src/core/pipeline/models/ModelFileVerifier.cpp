#include "core/pipeline/models/ModelFileVerifier.h"

#include "core/framework/RunOnWorker.h"
#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ModelIntegrityException.h"

#include <QFile>

#include <botan/hash.h>
#include <botan/hex.h>

#include <exception>
#include <vector>

namespace vellis {

QString sha256OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ModelFileException(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") +
                                 file.errorString());
    }
    auto hash = Botan::HashFunction::create_or_throw("SHA-256");
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const qint64 read = file.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (read < 0) {
            throw ModelFileException(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") +
                                     file.errorString());
        }
        if (read == 0) break;
        hash->update(reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<size_t>(read));
    }
    return QString::fromStdString(Botan::hex_encode(hash->final(), false));
}

QCoro::Task<> verifyModelFile(QString path, QString expectedDigest) {
    // Model files run to gigabytes: hash them on a worker so the interface stays responsive.
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    QCoro::Task<QString> hashing = runOnWorker([path] { return sha256OfFile(path); });
    const QString digest = co_await hashing;
    if (digest != expectedDigest.toLower()) {
        throw ModelIntegrityException(QStringLiteral("Integrity check failed for \"") + path +
                                      QStringLiteral("\": expected ") + expectedDigest +
                                      QStringLiteral(", got ") + digest + QStringLiteral("."));
    }
}

QCoro::Task<> verifyDownloadedArtifact(QString path, QString fileName, ModelManifestLoader& manifests) {
    std::exception_ptr failure;
    try {
        const ModelManifest manifest = co_await manifests.load();
        co_await verifyModelFile(path, manifest.digestFor(fileName));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QFile::remove(path);
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> downloadVerifiedModelFile(QString destinationPath, QString fileName, QUrl url,
                                        DownloadProgress onProgress,
                                        std::shared_ptr<DownloadCancelToken> cancel,
                                        ModelManifestLoader& manifests) {
    // The check and the task are named locals: a lambda or task written inside the co_await
    // expression is a temporary that some compilers destroy twice, releasing its captures early.
    DownloadedFileCheck verifyBeforeMove = [fileName, &manifests](const QString& workingPath) {
        return verifyDownloadedArtifact(workingPath, fileName, manifests);
    };
    QCoro::Task<> downloading = streamDownload(destinationPath, std::move(onProgress), url, std::move(cancel),
                                               std::move(verifyBeforeMove));
    co_await downloading;
}

}  // namespace vellis
