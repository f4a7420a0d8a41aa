#pragma once

#include "core/pipeline/models/DownloadCancelToken.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vellis {

// Receives the downloaded fraction, 0 to 1.
using DownloadProgress = std::function<void(double fraction)>;
// Checks the complete working file before it takes the destination's place; throws to refuse it.
using DownloadedFileCheck = std::function<QCoro::Task<>(const QString& workingPath)>;

// Streams the body at url into destinationPath + ".part", then (after checkBeforeMove accepts it)
// renames it over the destination in one step, so the destination only ever holds a complete,
// checked file. On any failure, cancellation included, the working file is removed and the
// destination is left as it was.
QCoro::Task<> streamDownload(QString destinationPath, DownloadProgress onProgress, QUrl url,
                             std::shared_ptr<DownloadCancelToken> cancel = {},
                             DownloadedFileCheck checkBeforeMove = {});

// The working file of a download into destinationPath.
QString downloadWorkingPath(const QString& destinationPath);

}  // namespace vellis
