#pragma once

#include "core/pipeline/models/LlmModel.h"

#include <QString>

#include <optional>

namespace vellis {

enum class ModelDownloadStatus { idle, downloading, error, canceled };
// Which model files a download job fetches.
enum class ModelDownloadJob { all, transcript, language };

// What the download banner and the model rows show; replaced whole.
struct ModelDownloadState {
    ModelDownloadStatus status = ModelDownloadStatus::idle;
    double progress = 0;  // 0 to 1
    QString stage;        // the file being fetched; empty before the first report
    std::optional<QString> error;
    std::optional<QString> errorCause;             // why it failed, in words a person can act on
    std::optional<LlmModel> llm;                   // set while a language model alone downloads
    ModelDownloadJob job = ModelDownloadJob::all;  // the running or failed job
    std::optional<QString> queuedLabel;
    std::optional<LlmModel> queuedLlm;

    bool isCancellable() const { return status == ModelDownloadStatus::downloading && llm.has_value(); }

    ModelDownloadState withQueued(std::optional<QString> label, std::optional<LlmModel> model) const {
        ModelDownloadState next = *this;
        next.queuedLabel = std::move(label);
        next.queuedLlm = model;
        return next;
    }

    bool operator==(const ModelDownloadState&) const = default;
};

}  // namespace vellis
