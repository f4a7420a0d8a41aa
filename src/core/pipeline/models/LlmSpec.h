#pragma once

#include "core/pipeline/models/LlmModel.h"
#include "platform/llm/LlmRuntime.h"

#include <QString>
#include <QUrl>

namespace vellis {

// The fixed catalogue entry of one shaping model.
struct LlmSpec {
    LlmModel model;
    QString label;
    QString description;
    QUrl downloadUrl;
    QString fileName;
    LlmModelFamily family;
    QString fileType;  // the runtime's model-file extension
    int maxTokens;
    int downloadSizeMb;
    bool hiddenFromPicker;

    // "about 2.4 GB" and the like.
    QString downloadSize() const;
};

}  // namespace vellis
