#pragma once

#include "core/pipeline/models/DownloadCancelToken.h"
#include "core/pipeline/models/ModelManifestLoader.h"
#include "core/pipeline/models/StreamDownload.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>

namespace vellis {

// Puts a model file in place from the model host, checked against the signed manifest entry of
// its file name; a file that fails the check never takes the model's path.
class ModelFileFetcher {
public:
    virtual ~ModelFileFetcher() = default;
    virtual QCoro::Task<> fetch(QString destinationPath, QString fileName, QUrl url,
                                DownloadProgress onProgress, std::shared_ptr<DownloadCancelToken> cancel) = 0;
};

// Fetches from the network, checked against the given manifest (the program's shared one unless
// told otherwise), each file no larger than the catalogue allows it to be.
class VerifiedModelFileFetcher final : public ModelFileFetcher {
public:
    explicit VerifiedModelFileFetcher(
        std::shared_ptr<ModelManifestLoader> manifests = ModelManifestLoader::shared(),
        StallLimit stall = {});

    QCoro::Task<> fetch(QString destinationPath, QString fileName, QUrl url, DownloadProgress onProgress,
                        std::shared_ptr<DownloadCancelToken> cancel) override;

private:
    std::shared_ptr<ModelManifestLoader> _manifests;
    StallLimit _stall;
};

}  // namespace vellis
