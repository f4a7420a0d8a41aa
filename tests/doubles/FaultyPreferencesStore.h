#pragma once

#include "base/framework/PreferencesStore.h"

namespace vellis {

// A preferences store on a real file whose reads or writes fail while told to, as an unreadable
// or read-only settings file would. The failures go through the store's own handling.
class FaultyPreferencesStore final : public PreferencesStore {
public:
    using PreferencesStore::PreferencesStore;

    bool failReads = false;
    bool failWrites = false;

protected:
    std::optional<QVariant> readSetting(const QString& key) override {
        if (failReads) throw PreferencesError(QStringLiteral("could not read \"%1\": access error").arg(key));
        return PreferencesStore::readSetting(key);
    }
    void writeSetting(const QString& key, const QVariant& value) override {
        if (failWrites)
            throw PreferencesError(QStringLiteral("could not write \"%1\": access error").arg(key));
        PreferencesStore::writeSetting(key, value);
    }
    void removeSetting(const QString& key) override {
        if (failWrites)
            throw PreferencesError(QStringLiteral("could not remove \"%1\": access error").arg(key));
        PreferencesStore::removeSetting(key);
    }
};

}  // namespace vellis
