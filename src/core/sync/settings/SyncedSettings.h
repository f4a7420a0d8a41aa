#pragma once

#include "base/framework/ThemeMode.h"
#include "core/data/model/NoteStyle.h"

#include <QString>

#include <functional>
#include <optional>

namespace vellis {

enum class SyncedPrompt { outline, prose, summary };

// The settings every device of an account shares, as they are now on this one. Speech models and
// cloud modes travel by name.
struct SyncedSettings {
    ThemeMode theme = ThemeMode::dark;
    double textScale = 1.0;
    QString asrModel;
    int segmentSeconds = 0;
    int maxRecordingSeconds = 0;
    NoteStyle defaultStyle = NoteStyle::outline;
    bool keepSourceAudio = false;
    bool generateSummaries = false;
    bool cloudProcessingEnabled = false;
    QString cloudAsrMode;
    bool detectSpeakers = false;
    // Set only while the user's prompt differs from the built-in one.
    std::optional<QString> promptOutline;
    std::optional<QString> promptProse;
    std::optional<QString> promptSummary;

    bool operator==(const SyncedSettings&) const = default;
};

// The app's own setting controllers as settings sync sees them: it reads them, changes them only
// through the setters the settings pages use, and hears of every change.
class SyncedSettingsPort {
public:
    virtual ~SyncedSettingsPort() = default;

    virtual SyncedSettings current() = 0;

    virtual void setTheme(ThemeMode mode) = 0;
    virtual void setTextScale(double scale) = 0;
    virtual void setSegmentSeconds(int seconds) = 0;
    virtual void setMaxRecordingSeconds(int seconds) = 0;
    virtual void setDefaultStyle(NoteStyle style) = 0;
    virtual void setKeepSourceAudio(bool enabled) = 0;
    virtual void setGenerateSummaries(bool enabled) = 0;
    virtual void setCloudProcessingEnabled(bool enabled) = 0;
    // A name that matches no mode changes nothing.
    virtual void setCloudAsrMode(const QString& name) = 0;
    virtual void setDetectSpeakers(bool enabled) = 0;
    // Changes the speech model only when the name matches one that differs from the current model
    // and whose file is on this device.
    virtual void takeAsrModel(const QString& name) = 0;
    // Empty text returns the prompt to its built-in one.
    virtual void setPrompt(SyncedPrompt prompt, const QString& text) = 0;

    // Called after any synced setting may have changed; one listener, replaced by the next.
    virtual void setChangeListener(std::function<void()> listener) = 0;
};

}  // namespace vellis
