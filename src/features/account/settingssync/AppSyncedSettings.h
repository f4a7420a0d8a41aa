#pragma once

#include "core/sync/settings/SyncedSettingsPort.h"

#include <QMetaObject>
#include <QPointer>
#include <QVariantList>

#include <vector>

namespace vellis {

class ProviderContainer;

// The synced preferences over the entries that hold them, found by each row's owner: the theme
// mode, the text scale, the capture settings, the prompts and the holders of rows of no controller
// of their own. Each is read from its current entry every time (entries may be rebuilt, the prompts
// for instance whenever the language model changes), and the speech model is checked against the
// files of the current model service.
class AppSyncedSettings final : public SyncedSettingsPort {
public:
    explicit AppSyncedSettings(ProviderContainer& container, PreferenceTable table = preferenceTable());

    QVariant current(const PreferenceRow& row) override;
    void apply(const PreferenceRow& row, const QVariant& value) override;

private:
    void listenToEntries();
    void forgetEntries();
    void entryReplaced(const QString& name);
    QVariantList syncedValues();

    QPointer<ProviderContainer> _container;
    PreferenceTable _table;
    std::vector<QMetaObject::Connection> _entryConnections;
    QMetaObject::Connection _replacements;
    bool _relistenQueued = false;
    // The synced values when the entries were last read again, to tell a rebuilt entry that
    // changed something from one built anew with the same values.
    QVariantList _seen;
};

}  // namespace vellis
