#include "features/account/settingssync/AppSyncedSettings.h"

#include "base/framework/EnumNames.h"
#include "base/framework/InterfacePreferenceProviders.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/capture/settings/PromptSettingsController.h"

#include <QTimer>

namespace vellis {
namespace {

PromptKind kindOf(SyncedPrompt prompt) {
    switch (prompt) {
        case SyncedPrompt::outline:
            return PromptKind::outline;
        case SyncedPrompt::prose:
            return PromptKind::prose;
        case SyncedPrompt::summary:
            break;
    }
    return PromptKind::summary;
}

std::optional<QString> customPrompt(const PromptSettingsController& prompts, PromptKind kind) {
    if (!prompts.isCustom(kind)) return std::nullopt;
    return prompts.state().text(kind);
}

}  // namespace

AppSyncedSettings::AppSyncedSettings(ProviderContainer& container) : _container(&container) {}

AppSyncedSettings::~AppSyncedSettings() {
    setChangeListener({});
}

SyncedSettings AppSyncedSettings::current() {
    SyncedSettings settings;
    if (!_container) return settings;
    settings.theme = _container->read(themeModeProvider)->state();
    settings.textScale = _container->read(textScaleProvider)->state();
    const CaptureSettings capture = _container->read(captureSettingsProvider)->state();
    settings.asrModel = enumName(capture.asrModel);
    settings.segmentSeconds = capture.segmentSeconds;
    settings.maxRecordingSeconds = capture.maxRecordingSeconds;
    settings.defaultStyle = capture.defaultStyle;
    settings.keepSourceAudio = capture.keepSourceAudio;
    settings.generateSummaries = capture.generateSummaries;
    settings.cloudProcessingEnabled = capture.cloudProcessingEnabled;
    settings.cloudAsrMode = enumName(capture.cloudAsrMode);
    settings.detectSpeakers = capture.detectSpeakers;
    const auto prompts = _container->read(promptSettingsProvider);
    settings.promptOutline = customPrompt(*prompts, PromptKind::outline);
    settings.promptProse = customPrompt(*prompts, PromptKind::prose);
    settings.promptSummary = customPrompt(*prompts, PromptKind::summary);
    return settings;
}

void AppSyncedSettings::setTheme(ThemeMode mode) {
    if (_container) _container->read(themeModeProvider)->set(mode);
}

void AppSyncedSettings::setTextScale(double scale) {
    if (_container) _container->read(textScaleProvider)->set(scale);
}

void AppSyncedSettings::setSegmentSeconds(int seconds) {
    if (_container) _container->read(captureSettingsProvider)->setSegmentSeconds(seconds);
}

void AppSyncedSettings::setMaxRecordingSeconds(int seconds) {
    if (_container) _container->read(captureSettingsProvider)->setMaxRecordingSeconds(seconds);
}

void AppSyncedSettings::setDefaultStyle(NoteStyle style) {
    if (_container) _container->read(captureSettingsProvider)->setDefaultStyle(style);
}

void AppSyncedSettings::setKeepSourceAudio(bool enabled) {
    if (_container) _container->read(captureSettingsProvider)->setKeepSourceAudio(enabled);
}

void AppSyncedSettings::setGenerateSummaries(bool enabled) {
    if (_container) _container->read(captureSettingsProvider)->setGenerateSummaries(enabled);
}

void AppSyncedSettings::setCloudProcessingEnabled(bool enabled) {
    if (_container) _container->read(captureSettingsProvider)->setCloudProcessingEnabled(enabled);
}

void AppSyncedSettings::setCloudAsrMode(const QString& name) {
    const std::optional<CloudAsrMode> mode = enumFromName<CloudAsrMode>(name);
    if (mode && _container) _container->read(captureSettingsProvider)->setCloudAsrMode(*mode);
}

void AppSyncedSettings::setDetectSpeakers(bool enabled) {
    if (_container) _container->read(captureSettingsProvider)->setDetectSpeakers(enabled);
}

void AppSyncedSettings::takeAsrModel(const QString& name) {
    const std::optional<AsrModel> model = enumFromName<AsrModel>(name);
    if (!model || !_container) return;
    const auto capture = _container->read(captureSettingsProvider);
    if (capture->state().asrModel == *model) return;
    if (!_container->read(modelServiceProvider)->whisperDownloaded(*model)) return;
    capture->setAsrModel(*model);
}

void AppSyncedSettings::setPrompt(SyncedPrompt prompt, const QString& text) {
    if (_container) _container->read(promptSettingsProvider)->set(kindOf(prompt), text);
}

void AppSyncedSettings::setChangeListener(std::function<void()> listener) {
    forgetEntries();
    QObject::disconnect(_replacements);
    _listener = std::move(listener);
    if (!_listener || !_container) return;
    _replacements = connect(_container.data(), &ProviderContainer::entryReplaced, this,
                            [this](const QString& name) { entryReplaced(name); });
    listenToEntries();
}

void AppSyncedSettings::listenToEntries() {
    forgetEntries();
    if (!_container || !_listener) return;
    const auto notify = [this] {
        _seen = current();
        if (_listener) _listener();
    };
    _entryConnections.push_back(
        connect(_container->read(themeModeProvider).get(), &StateNotifier::changed, this, notify));
    _entryConnections.push_back(
        connect(_container->read(textScaleProvider).get(), &StateNotifier::changed, this, notify));
    _entryConnections.push_back(
        connect(_container->read(captureSettingsProvider).get(), &StateNotifier::changed, this, notify));
    _entryConnections.push_back(
        connect(_container->read(promptSettingsProvider).get(), &StateNotifier::changed, this, notify));
    _seen = current();
}

void AppSyncedSettings::forgetEntries() {
    for (const QMetaObject::Connection& connection : _entryConnections) QObject::disconnect(connection);
    _entryConnections.clear();
}

void AppSyncedSettings::entryReplaced(const QString& name) {
    static const QStringList watched{
        QString::fromLatin1(themeModeProvider.name), QString::fromLatin1(textScaleProvider.name),
        QString::fromLatin1(captureSettingsProvider.name), QString::fromLatin1(promptSettingsProvider.name)};
    if (!watched.contains(name) || _relistenQueued) return;
    // Read again once the container has finished replacing, never while it disposes. A rebuilt
    // entry counts as a change only when it holds other values (the prompts of another model).
    _relistenQueued = true;
    QTimer::singleShot(0, this, [this] {
        _relistenQueued = false;
        const SyncedSettings before = _seen;
        listenToEntries();
        if (_listener && _seen != before) _listener();
    });
}

}  // namespace vellis
