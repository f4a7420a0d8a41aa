#pragma once

#include "core/sync/settings/SyncedSettings.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace vellis {

class ProviderContainer;

// The shared settings over the app's own controllers: theme mode, text scale, capture settings and
// prompts, each read from its current entry every time (entries may be rebuilt, the prompts for
// instance whenever the language model changes), and the speech model checked against the files
// of the current model service.
class AppSyncedSettings final : public QObject, public SyncedSettingsPort {
public:
    explicit AppSyncedSettings(ProviderContainer& container);
    ~AppSyncedSettings() override;

    SyncedSettings current() override;
    void setTheme(ThemeMode mode) override;
    void setTextScale(double scale) override;
    void setSegmentSeconds(int seconds) override;
    void setMaxRecordingSeconds(int seconds) override;
    void setDefaultStyle(NoteStyle style) override;
    void setKeepSourceAudio(bool enabled) override;
    void setGenerateSummaries(bool enabled) override;
    void setCloudProcessingEnabled(bool enabled) override;
    void setCloudAsrMode(const QString& name) override;
    void setDetectSpeakers(bool enabled) override;
    void takeAsrModel(const QString& name) override;
    void setPrompt(SyncedPrompt prompt, const QString& text) override;
    void setChangeListener(std::function<void()> listener) override;

private:
    void listenToEntries();
    void forgetEntries();
    void entryReplaced(const QString& name);

    QPointer<ProviderContainer> _container;
    std::function<void()> _listener;
    std::vector<QMetaObject::Connection> _entryConnections;
    QMetaObject::Connection _replacements;
    bool _relistenQueued = false;
    // The values when the entries were last read again, to tell a rebuilt entry that changed
    // something from one built anew with the same values.
    SyncedSettings _seen;
};

}  // namespace vellis
