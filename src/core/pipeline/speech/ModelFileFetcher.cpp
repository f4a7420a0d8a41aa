#include "core/pipeline/speech/ModelFileFetcher.h"

#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ModelFileVerifier.h"

#include <utility>

namespace vellis {

VerifiedModelFileFetcher::VerifiedModelFileFetcher(std::shared_ptr<ModelManifestLoader> manifests,
                                                   StallLimit stall)
    : _manifests(std::move(manifests)), _stall(stall) {}

// The download creates the destination's folder itself once the host has answered.
QCoro::Task<> VerifiedModelFileFetcher::fetch(QString destinationPath, QString fileName, QUrl url,
                                              DownloadProgress onProgress,
                                              std::shared_ptr<DownloadCancelToken> cancel) {
    const std::optional<qint64> maxBytes = modelDownloadByteLimit(fileName);
    if (!maxBytes) throw ModelFileException(QStringLiteral("No model of the catalogue is named ") + fileName);
    std::shared_ptr<ModelManifestLoader> manifests = _manifests;
    co_await downloadVerifiedModelFile(destinationPath, fileName, url, onProgress, cancel,
                                       std::move(manifests), DownloadLimits{*maxBytes, _stall});
}

}  // namespace vellis
