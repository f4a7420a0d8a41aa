#pragma once

#include "core/pipeline/models/ModelManifestLoader.h"
#include "core/pipeline/models/StreamDownload.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace vellis {

// The lower-case hexadecimal SHA-256 of a file, read as a stream. Throws ModelFileException
// when the file cannot be read.
QString sha256OfFile(const QString& path);

// Completes when the file's SHA-256 equals expectedDigest (either letter case); otherwise
// throws ModelIntegrityException. The file is hashed off the calling thread.
QCoro::Task<> verifyModelFile(QString path, QString expectedDigest);

// Checks a downloaded file against the manifest entry of fileName. On any failure (the
// manifest cannot be fetched or verified, no entry, wrong digest) deletes the file at path
// and passes the failure on.
QCoro::Task<> verifyDownloadedArtifact(QString path, QString fileName,
                                       ModelManifestLoader& manifests = ModelManifestLoader::shared());

// Downloads a model file and checks it against the manifest entry of fileName before it is
// moved to destinationPath, so an unchecked file is never at the model's path.
QCoro::Task<> downloadVerifiedModelFile(QString destinationPath, QString fileName, QUrl url,
                                        DownloadProgress onProgress,
                                        std::shared_ptr<DownloadCancelToken> cancel = {},
                                        ModelManifestLoader& manifests = ModelManifestLoader::shared());

}  // namespace vellis
