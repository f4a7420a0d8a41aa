#pragma once

#include "base/framework/EnumNames.h"

#include <utility>

namespace vellis {

// Where the one running capture is. Never stored; only the names matter.
enum class CaptureStage {
    preparing,  // being set up, or nothing is running
    recording,
    extracting,  // audio taken out of an imported video
    uploading,
    decoding,  // an imported file
    transcribing,
    structuring,
    summarizing,
    saving,
    done,
    error,
};

template <>
struct EnumNames<CaptureStage> {
    static constexpr const char* typeName = "CaptureStage";
    static constexpr std::pair<CaptureStage, const char*> table[] = {
        {CaptureStage::preparing, "preparing"},
        {CaptureStage::recording, "recording"},
        {CaptureStage::extracting, "extracting"},
        {CaptureStage::uploading, "uploading"},
        {CaptureStage::decoding, "decoding"},
        {CaptureStage::transcribing, "transcribing"},
        {CaptureStage::structuring, "structuring"},
        {CaptureStage::summarizing, "summarizing"},
        {CaptureStage::saving, "saving"},
        {CaptureStage::done, "done"},
        {CaptureStage::error, "error"},
    };
};

// The stages after the recording and before the result: extracting through saving.
constexpr bool stageIsProcessing(CaptureStage stage) {
    switch (stage) {
        case CaptureStage::extracting:
        case CaptureStage::uploading:
        case CaptureStage::decoding:
        case CaptureStage::transcribing:
        case CaptureStage::structuring:
        case CaptureStage::summarizing:
        case CaptureStage::saving:
            return true;
        case CaptureStage::preparing:
        case CaptureStage::recording:
        case CaptureStage::done:
        case CaptureStage::error:
            break;
    }
    return false;
}

}  // namespace vellis
