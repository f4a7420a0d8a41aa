#include "core/pipeline/speech/ModelFileFetcher.h"

#include "core/pipeline/models/ModelFileVerifier.h"

#include <QDir>
#include <QFileInfo>

namespace vellis {

QCoro::Task<> VerifiedModelFileFetcher::fetch(QString destinationPath, QString fileName, QUrl url,
                                              DownloadProgress onProgress,
                                              std::shared_ptr<DownloadCancelToken> cancel) {
    QDir().mkpath(QFileInfo(destinationPath).absolutePath());
    co_await downloadVerifiedModelFile(destinationPath, fileName, url, onProgress, cancel);
}

}  // namespace vellis
