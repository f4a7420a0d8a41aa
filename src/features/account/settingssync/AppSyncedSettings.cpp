#include "features/account/settingssync/AppSyncedSettings.h"

#include "base/framework/EnumNames.h"
#include "base/framework/InterfacePreferenceProviders.h"
#include "base/framework/Preference.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/capture/settings/PromptSettingsController.h"

#include <QTimer>

#include <algorithm>

namespace vellis {
namespace {

// The entry that holds a row's value: what it is heard through and what it is read and set by.
struct OwnerEntry {
    std::shared_ptr<StateNotifier> notifier;
    PreferenceOwnerPort* port = nullptr;
};

template <class T>
OwnerEntry ownerEntry(std::shared_ptr<T> held) {
    PreferenceOwnerPort* port = held.get();
    return {std::move(held), port};
}

OwnerEntry entryOf(ProviderContainer& container, const PreferenceRow& row) {
    switch (row.owner) {
        case PreferenceOwner::preference:
            return ownerEntry(container.read(preferenceProvider, PreferenceKey{&row}));
        case PreferenceOwner::themeMode:
            return ownerEntry(container.read(themeModeProvider));
        case PreferenceOwner::textScale:
            return ownerEntry(container.read(textScaleProvider));
        case PreferenceOwner::capture:
            return ownerEntry(container.read(captureSettingsProvider));
        case PreferenceOwner::prompts:
            return ownerEntry(container.read(promptSettingsProvider));
        case PreferenceOwner::own:
            break;
    }
    return {};
}

// The container's name of the entry entryOf() reads.
QString entryName(const PreferenceRow& row) {
    switch (row.owner) {
        case PreferenceOwner::preference:
            return QString::fromUtf8(preferenceProvider.name) + u'(' +
                   providerKeyText(preferenceProvider, PreferenceKey{&row}) + u')';
        case PreferenceOwner::themeMode:
            return QString::fromUtf8(themeModeProvider.name);
        case PreferenceOwner::textScale:
            return QString::fromUtf8(textScaleProvider.name);
        case PreferenceOwner::capture:
            return QString::fromUtf8(captureSettingsProvider.name);
        case PreferenceOwner::prompts:
            return QString::fromUtf8(promptSettingsProvider.name);
        case PreferenceOwner::own:
            break;
    }
    return {};
}

}  // namespace

AppSyncedSettings::AppSyncedSettings(ProviderContainer& container, PreferenceTable table)
    : _container(&container), _table(table) {
    _replacements = connect(_container.data(), &ProviderContainer::entryReplaced, this,
                            [this](const QString& name) { entryReplaced(name); });
    listenToEntries();
}

QVariant AppSyncedSettings::current(const PreferenceRow& row) {
    if (!_container) return {};
    const OwnerEntry entry = entryOf(*_container, row);
    return entry.port ? entry.port->current(row) : QVariant();
}

void AppSyncedSettings::apply(const PreferenceRow& row, const QVariant& value) {
    if (!_container) return;
    const OwnerEntry entry = entryOf(*_container, row);
    if (!entry.port) return;
    // The speech model is taken only when it differs and its file is on this device.
    if (&row == &prefs::captureAsrModel) {
        const std::optional<AsrModel> model = enumFromName<AsrModel>(value.toString());
        if (!model || entry.port->current(row) == value) return;
        if (!_container->read(modelServiceProvider)->whisperDownloaded(*model)) return;
    }
    entry.port->apply(row, value);
}

QVariantList AppSyncedSettings::syncedValues() {
    QVariantList values;
    for (const PreferenceRow* row : _table)
        if (row->syncKey) values << current(*row);
    return values;
}

void AppSyncedSettings::listenToEntries() {
    forgetEntries();
    if (!_container) return;
    const auto notify = [this] {
        _seen = syncedValues();
        emit changed();
    };
    std::vector<StateNotifier*> heard;
    for (const PreferenceRow* row : _table) {
        if (!row->syncKey) continue;
        const OwnerEntry entry = entryOf(*_container, *row);
        if (!entry.notifier || std::ranges::find(heard, entry.notifier.get()) != heard.end()) continue;
        heard.push_back(entry.notifier.get());
        _entryConnections.push_back(connect(entry.notifier.get(), &StateNotifier::changed, this, notify));
    }
    _seen = syncedValues();
}

void AppSyncedSettings::forgetEntries() {
    for (const QMetaObject::Connection& connection : _entryConnections) QObject::disconnect(connection);
    _entryConnections.clear();
}

void AppSyncedSettings::entryReplaced(const QString& name) {
    const bool watched = std::ranges::any_of(
        _table, [&name](const PreferenceRow* row) { return row->syncKey && entryName(*row) == name; });
    if (!watched || _relistenQueued) return;
    // Read again once the container has finished replacing, never while it disposes. A rebuilt
    // entry counts as a change only when it holds other values (the prompts of another model).
    _relistenQueued = true;
    QTimer::singleShot(0, this, [this] {
        _relistenQueued = false;
        const QVariantList before = _seen;
        listenToEntries();
        if (_seen != before) emit changed();
    });
}

}  // namespace vellis
