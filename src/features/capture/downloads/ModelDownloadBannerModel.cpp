#include "features/capture/downloads/ModelDownloadBannerModel.h"

#include "features/capture/downloads/ModelDownloadTexts.h"

#include <cmath>

namespace vellis {
namespace {

using Status = ModelFileState::Status;

bool knownUsable(const std::optional<ModelFileState>& file) {
    return file && file->isUsable();
}

bool knownUnusable(const std::optional<ModelFileState>& file) {
    return file && file->status == Status::unusable;
}

// Whether the files a job fetches are all installed and loadable now.
bool jobSettled(ModelDownloadJob job, const ModelFilesSnapshot& files) {
    switch (job) {
        case ModelDownloadJob::transcript:
            return knownUsable(files.speech);
        case ModelDownloadJob::language:
            return knownUsable(files.language);
        case ModelDownloadJob::all:
            break;
    }
    return knownUsable(files.speech) && knownUsable(files.language);
}

ModelDownloadBannerModel refusedFiles(const ModelFilesSnapshot& files) {
    ModelDownloadBannerModel model;
    const bool speech = knownUnusable(files.speech);
    const bool language = knownUnusable(files.language);
    if (!speech && !language) return model;
    model.kind = ModelDownloadBannerModel::Kind::unusable;
    model.action = downloadtext::downloadAgain;
    if (speech && language) {
        model.text = downloadtext::unusableFiles.arg(files.speech->fileName, files.language->fileName);
        model.repair = ModelDownloadJob::all;
    } else {
        const ModelFileState& refused = speech ? *files.speech : *files.language;
        model.text = downloadtext::unusableFile.arg(refused.fileName);
        model.detail = refused.problem;
        model.repair = speech ? ModelDownloadJob::transcript : ModelDownloadJob::language;
    }
    return model;
}

}  // namespace

ModelDownloadBannerModel ModelDownloadBannerModel::of(const ModelDownloadState& state,
                                                      const ModelFilesSnapshot& files) {
    ModelDownloadBannerModel model;
    switch (state.status) {
        case ModelDownloadStatus::idle:
            return refusedFiles(files);
        case ModelDownloadStatus::canceled:
            model.kind = Kind::canceled;
            model.text = downloadtext::canceled;
            break;
        case ModelDownloadStatus::error:
            // Put in place since (another job, another model chosen): nothing failed any more.
            if (jobSettled(state.job, files)) return refusedFiles(files);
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
