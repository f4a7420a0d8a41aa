#pragma once

#include "core/pipeline/speech/ModelFileGate.h"
#include "features/capture/downloads/ModelDownloadState.h"

#include <QString>

#include <optional>

namespace vellis {

// Where the current models' files stand, as far as known (none while a check runs).
struct ModelFilesSnapshot {
    std::optional<ModelFileState> speech;
    std::optional<ModelFileState> language;
};

// What the model download banner shows for one state. It follows the models' real state too: a
// failed download stops showing once the files it was for are installed and loadable, and a
// present file that the program refuses is shown with a way to download it again.
struct ModelDownloadBannerModel {
    enum class Kind { hidden, canceled, failed, downloading, unusable };
    enum class Bar { none, determinate, indeterminate };

    Kind kind = Kind::hidden;
    QString text;
    QString action;   // failed: "Retry"; unusable: "Download again"
    QString percent;  // downloading only: "42%"
    Bar bar = Bar::none;
    double progress = 0;
    bool showsClose = false;  // a language model alone downloads, so it can be stopped
    QString queuedLine;       // "Then: transcription models"
    QString detail;           // failed, and one unusable file: why, under the first line
    ModelDownloadJob repair = ModelDownloadJob::all;  // unusable: the download that replaces the files

    static ModelDownloadBannerModel of(const ModelDownloadState& state, const ModelFilesSnapshot& files = {});

    bool operator==(const ModelDownloadBannerModel&) const = default;
};

}  // namespace vellis
