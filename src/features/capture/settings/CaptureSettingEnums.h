#pragma once

#include "base/framework/EnumNames.h"
#include "core/pipeline/speech/AsrModel.h"

#include <utility>

namespace vellis {

// Where the language model runs. Stored as "cpu" or "gpu".
enum class GemmaBackend { cpu, gpu };
// The speech-recognition back end; only consulted beside a list of GPUs.
enum class AsrBackend { cpu, gpu };
// How the cloud transcribes; its name is the "mode" of the transcription request.
enum class CloudAsrMode { speed, accuracy };
// The kind of microphone the user prefers.
enum class MicPreference { phone, bluetooth, wired, usb };

// The settings store the speech model by its value name ("largeTurbo"), not by the host's file
// name that asrModelName gives.
template <>
struct EnumNames<AsrModel> {
    static constexpr const char* typeName = "AsrModel";
    static constexpr std::pair<AsrModel, const char*> table[] = {
        {AsrModel::base, "base"}, {AsrModel::small, "small"}, {AsrModel::largeTurbo, "largeTurbo"}};
};

template <>
struct EnumNames<GemmaBackend> {
    static constexpr const char* typeName = "GemmaBackend";
    static constexpr std::pair<GemmaBackend, const char*> table[] = {{GemmaBackend::cpu, "cpu"},
                                                                     {GemmaBackend::gpu, "gpu"}};
};

template <>
struct EnumNames<AsrBackend> {
    static constexpr const char* typeName = "AsrBackend";
    static constexpr std::pair<AsrBackend, const char*> table[] = {{AsrBackend::cpu, "cpu"},
                                                                   {AsrBackend::gpu, "gpu"}};
};

template <>
struct EnumNames<CloudAsrMode> {
    static constexpr const char* typeName = "CloudAsrMode";
    static constexpr std::pair<CloudAsrMode, const char*> table[] = {{CloudAsrMode::speed, "speed"},
                                                                     {CloudAsrMode::accuracy, "accuracy"}};
};

template <>
struct EnumNames<MicPreference> {
    static constexpr const char* typeName = "MicPreference";
    static constexpr std::pair<MicPreference, const char*> table[] = {{MicPreference::phone, "phone"},
                                                                      {MicPreference::bluetooth, "bluetooth"},
                                                                      {MicPreference::wired, "wired"},
                                                                      {MicPreference::usb, "usb"}};
};

}  // namespace vellis
