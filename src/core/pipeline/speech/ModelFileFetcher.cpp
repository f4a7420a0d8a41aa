#include "core/pipeline/speech/ModelFileFetcher.h"

#include "core/pipeline/models/ModelFileVerifier.h"

namespace vellis {

// The download creates the destination's folder itself once the host has answered.
QCoro::Task<> VerifiedModelFileFetcher::fetch(QString destinationPath, QString fileName, QUrl url,
                                              DownloadProgress onProgress,
                                              std::shared_ptr<DownloadCancelToken> cancel) {
    co_await downloadVerifiedModelFile(destinationPath, fileName, url, onProgress, cancel);
}

}  // namespace vellis
