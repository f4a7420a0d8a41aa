#include "features/capture/downloads/ModelDownloadBannerModel.h"

#include "features/capture/downloads/ModelDownloadTexts.h"

#include <cmath>

namespace vellis {

ModelDownloadBannerModel ModelDownloadBannerModel::of(const ModelDownloadState& state) {
    ModelDownloadBannerModel model;
    switch (state.status) {
        case ModelDownloadStatus::idle:
            break;
        case ModelDownloadStatus::canceled:
            model.kind = Kind::canceled;
            model.text = downloadtext::canceled;
            break;
        case ModelDownloadStatus::error:
            model.kind = Kind::failed;
            model.text = downloadtext::failed;
            model.action = downloadtext::retry;
            model.detail = state.errorCause.value_or(QString());
            break;
        case ModelDownloadStatus::downloading: {
            model.kind = Kind::downloading;
            const QString what = state.stage.isEmpty() ? downloadtext::everyModel : state.stage.toLower();
            model.text = downloadtext::downloadingPrefix + what + downloadtext::ellipsis;
            const double fraction = std::clamp(state.progress, 0.0, 1.0);
            model.percent = QString::number(std::lround(fraction * 100)) + u'%';
            // Before the first report nothing is known: the bar moves without a value.
            model.bar = state.progress == 0 ? Bar::indeterminate : Bar::determinate;
            model.progress = fraction;
            model.showsClose = state.isCancellable();
            if (state.queuedLabel) model.queuedLine = downloadtext::thenPrefix + state.queuedLabel->toLower();
            break;
        }
    }
    return model;
}

}  // namespace vellis
