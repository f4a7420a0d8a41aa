#pragma once

#include "base/framework/VellisError.h"
#include "core/pipeline/speech/SpeechTexts.h"

namespace vellis {

// A model file is missing when a load needs it; the capture then asks for the download.
class ModelsNotDownloadedException : public VellisError {
public:
    ModelsNotDownloadedException() : VellisError(speech_texts::modelsNotDownloaded()) {}
    const char* typeName() const override { return "ModelsNotDownloadedException"; }
};

}  // namespace vellis
