#pragma once

#include "features/capture/downloads/ModelDownloadState.h"

#include <QString>

namespace vellis {

// What the model download banner shows for one state.
struct ModelDownloadBannerModel {
    enum class Kind { hidden, canceled, failed, downloading };
    enum class Bar { none, determinate, indeterminate };

    Kind kind = Kind::hidden;
    QString text;
    QString action;   // failed only: "Retry"
    QString percent;  // downloading only: "42%"
    Bar bar = Bar::none;
    double progress = 0;
    bool showsClose = false;  // a language model alone downloads, so it can be stopped
    QString queuedLine;       // "Then: transcription models"
    QString detail;           // failed only: why, under the first line

    static ModelDownloadBannerModel of(const ModelDownloadState& state);

    bool operator==(const ModelDownloadBannerModel&) const = default;
};

}  // namespace vellis
