#include "core/sync/settings/SettingsBlob.h"

#include "base/framework/EnumNames.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vellis {
namespace {

using Json = nlohmann::ordered_json;

constexpr int blobVersion = 2;

Json textOrNull(const std::optional<QString>& text) {
    return text ? Json(text->toStdString()) : Json(nullptr);
}

const Json* present(const Json& blob, const char* key) {
    const auto found = blob.find(key);
    if (found == blob.end() || found->is_null()) return nullptr;
    return &*found;
}

[[noreturn]] void wrongType(const char* key) {
    throw SettingsBlobTypeError(QStringLiteral("The settings value \"%1\" has the wrong type.").arg(key));
}

std::optional<QString> text(const Json& blob, const char* key) {
    const Json* value = present(blob, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) wrongType(key);
    return QString::fromStdString(value->get<std::string>());
}

std::optional<bool> flag(const Json& blob, const char* key) {
    const Json* value = present(blob, key);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) wrongType(key);
    return value->get<bool>();
}

std::optional<double> number(const Json& blob, const char* key) {
    const Json* value = present(blob, key);
    if (!value) return std::nullopt;
    if (!value->is_number()) wrongType(key);
    return value->get<double>();
}

// Truncated toward zero; held inside int so the setters' own clamping decides.
std::optional<int> wholeNumber(const Json& blob, const char* key) {
    const std::optional<double> value = number(blob, key);
    if (!value) return std::nullopt;
    return int(std::clamp(std::trunc(*value), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

std::optional<NoteStyle> styleNamed(const QString& name) {
    if (name == QLatin1String("outline")) return NoteStyle::outline;
    if (name == QLatin1String("prose")) return NoteStyle::prose;
    return std::nullopt;
}

}  // namespace

QByteArray settingsBlobText(const SyncedSettings& s) {
    const Json blob{{"v", blobVersion},
                    {"theme", enumName(s.theme).toStdString()},
                    {"textScale", s.textScale},
                    {"asrModel", s.asrModel.toStdString()},
                    {"segmentSeconds", s.segmentSeconds},
                    {"maxRecordingSeconds", s.maxRecordingSeconds},
                    {"defaultStyle", noteStyleName(s.defaultStyle).toStdString()},
                    {"keepSourceAudio", s.keepSourceAudio},
                    {"generateSummaries", s.generateSummaries},
                    {"cloudProcessingEnabled", s.cloudProcessingEnabled},
                    {"cloudAsrMode", s.cloudAsrMode.toStdString()},
                    {"detectSpeakers", s.detectSpeakers},
                    {"promptOutline", textOrNull(s.promptOutline)},
                    {"promptProse", textOrNull(s.promptProse)},
                    {"promptSummary", textOrNull(s.promptSummary)}};
    return QByteArray::fromStdString(blob.dump());
}

void applySettingsBlob(const Json& blob, SyncedSettingsPort& settings) {
    if (const auto theme = text(blob, "theme")) {
        if (const auto mode = enumFromName<ThemeMode>(*theme)) settings.setTheme(*mode);
    }
    if (const auto scale = number(blob, "textScale")) settings.setTextScale(std::clamp(*scale, 0.85, 1.4));
    if (const auto seconds = wholeNumber(blob, "segmentSeconds")) settings.setSegmentSeconds(*seconds);
    if (const auto seconds = wholeNumber(blob, "maxRecordingSeconds"))
        settings.setMaxRecordingSeconds(*seconds);
    if (const auto name = text(blob, "defaultStyle")) {
        if (const auto style = styleNamed(*name)) settings.setDefaultStyle(*style);
    }
    if (const auto keep = flag(blob, "keepSourceAudio")) settings.setKeepSourceAudio(*keep);
    if (const auto summaries = flag(blob, "generateSummaries")) settings.setGenerateSummaries(*summaries);
    if (const auto cloud = flag(blob, "cloudProcessingEnabled")) settings.setCloudProcessingEnabled(*cloud);
    if (const auto mode = text(blob, "cloudAsrMode")) settings.setCloudAsrMode(*mode);
    if (const auto speakers = flag(blob, "detectSpeakers")) settings.setDetectSpeakers(*speakers);
    if (const auto model = text(blob, "asrModel")) settings.takeAsrModel(*model);

    // Version 1 blobs carried no prompts; their absence there must not reset this device's.
    if (wholeNumber(blob, "v").value_or(1) <= 1) return;
    for (const auto& [key, prompt] :
         {std::pair{"promptOutline", SyncedPrompt::outline}, std::pair{"promptProse", SyncedPrompt::prose},
          std::pair{"promptSummary", SyncedPrompt::summary}}) {
        const auto found = blob.find(key);
        if (found == blob.end()) continue;
        if (found->is_null()) {
            settings.setPrompt(prompt, QString());
        } else if (found->is_string()) {
            settings.setPrompt(prompt, QString::fromStdString(found->get<std::string>()));
        }
    }
}

}  // namespace vellis
