#pragma once

#include "core/pipeline/models/DownloadCancelToken.h"
#include "core/pipeline/models/ReplyWait.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vellis {

// Receives the downloaded fraction, 0 to 1.
using DownloadProgress = std::function<void(double fraction)>;

// A downloaded file as it was received: its size and SHA-256, taken while the bytes arrived.
struct DownloadedFile {
    QString path;  // the working file while it is checked, the destination once in place
    qint64 size = 0;
    QString sha256;  // lower-case hexadecimal
};

// Checks the complete working file before it takes the destination's place; throws to refuse it.
using DownloadedFileCheck = std::function<QCoro::Task<>(DownloadedFile workingFile)>;

// What a download may take: a host must not fill the disk or hold the download open forever.
struct DownloadLimits {
    qint64 maxBytes = 0;  // the largest body accepted; 0 accepts any length
    StallLimit stall;
};

// Streams the body at url into destinationPath + ".part", hashing it on the way, then (after
// checkBeforeMove accepts it) renames it over the destination in one step, so the destination only
// ever holds a complete, checked file. A body longer than limits.maxBytes, shorter or longer than
// its Content-Length, or silent for the stall limit fails the download. On any failure,
// cancellation included, the working file is removed and the destination is left as it was.
// Gives the file now at destinationPath.
QCoro::Task<DownloadedFile> streamDownload(QString destinationPath, DownloadProgress onProgress, QUrl url,
                                           std::shared_ptr<DownloadCancelToken> cancel = {},
                                           DownloadedFileCheck checkBeforeMove = {},
                                           DownloadLimits limits = {});

// The working file of a download into destinationPath.
QString downloadWorkingPath(const QString& destinationPath);

// The one step that puts a checked download in place: renames the working file over
// destinationPath in one step and gives the placed file.
DownloadedFile moveIntoPlace(const DownloadedFile& checked, const QString& destinationPath);

}  // namespace vellis
