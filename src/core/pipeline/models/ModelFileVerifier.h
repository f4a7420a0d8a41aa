#pragma once

#include "core/pipeline/models/ModelManifestLoader.h"
#include "core/pipeline/models/StreamDownload.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace vellis {

// The lower-case hexadecimal SHA-256 of a file, read as a stream. Throws ModelFileException
// when the file cannot be read.
QString sha256OfFile(const QString& path);

// Completes when the file's SHA-256 equals expectedDigest (either letter case); otherwise
// throws ModelIntegrityException. The file is hashed off the calling thread.
QCoro::Task<> verifyModelFile(QString path, QString expectedDigest);

// Checks a file at path against the manifest entry of fileName by reading it again. On any
// failure (the manifest cannot be fetched or verified, no entry, wrong digest) deletes the file and
// passes the failure on.
QCoro::Task<> verifyDownloadedArtifact(
    QString path, QString fileName,
    std::shared_ptr<ModelManifestLoader> manifests = ModelManifestLoader::shared());

// The same check for a file just downloaded, against the digest taken while it arrived, so the
// file is not read a second time.
QCoro::Task<> verifyDownloadedDigest(DownloadedFile file, QString fileName,
                                     std::shared_ptr<ModelManifestLoader> manifests);

// Downloads a model file and checks it against the manifest entry of fileName before it is
// moved to destinationPath, so an unchecked file is never at the model's path. Gives the placed
// file with the size and digest that were checked, which also go into the install record of its
// folder.
QCoro::Task<DownloadedFile> downloadVerifiedModelFile(QString destinationPath, QString fileName, QUrl url,
                                                      DownloadProgress onProgress,
                                                      std::shared_ptr<DownloadCancelToken> cancel,
                                                      std::shared_ptr<ModelManifestLoader> manifests,
                                                      DownloadLimits limits);

}  // namespace vellis
