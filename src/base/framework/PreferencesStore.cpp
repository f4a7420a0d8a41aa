#include "base/framework/PreferencesStore.h"

#include <QSettings>

#include <memory>

namespace vellis {
namespace {

std::unique_ptr<QSettings> openSettings(const QString& file) {
    return file.isEmpty() ? std::make_unique<QSettings>()
                          : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

QString statusText(QSettings::Status status) {
    switch (status) {
        case QSettings::AccessError:
            return QStringLiteral("access error");
        case QSettings::FormatError:
            return QStringLiteral("format error");
        case QSettings::NoError:
            break;
    }
    return QStringLiteral("no error");
}

void throwOnError(const QSettings& settings, const QString& what, const QString& key) {
    if (settings.status() == QSettings::NoError) return;
    throw PreferencesError(
        QStringLiteral("could not %1 \"%2\": %3").arg(what, key, statusText(settings.status())));
}

}  // namespace

PreferencesStore::PreferencesStore(QString settingsFile, EventLog& log)
    : _settingsFile(std::move(settingsFile)), _log(log) {}

std::optional<QVariant> PreferencesStore::read(const QString& key) {
    return readChecked(key).value;
}

PreferencesStore::CheckedRead PreferencesStore::readChecked(const QString& key) {
    try {
        return {false, readSetting(key)};
    } catch (const PreferencesError& error) {
        // Ignored: the caller reads its fallback (the first failure of a run is logged).
        logFirstFailure(error);
    }
    return {true, std::nullopt};
}

bool PreferencesStore::write(const QString& key, const QVariant& value) {
    try {
        writeSetting(key, value);
        return true;
    } catch (const PreferencesError& error) {
        // Ignored: the new value stays in memory for the run (the first failure is logged).
        logFirstFailure(error);
    }
    return false;
}

bool PreferencesStore::remove(const QString& key) {
    try {
        removeSetting(key);
        return true;
    } catch (const PreferencesError& error) {
        // Ignored: the new value stays in memory for the run (the first failure is logged).
        logFirstFailure(error);
    }
    return false;
}

PreferenceRead PreferencesStore::read(const PreferenceRow& row) {
    using Outcome = PreferenceRead::Outcome;
    const CheckedRead stored = readChecked(QString::fromUtf8(row.key));
    if (stored.failed) return {Outcome::unreadable, {}};
    if (!stored.value) return {Outcome::absent, {}};
    // A name this version does not know (an older or newer one's) is no damage: it reads as unset.
    if (row.kind == PreferenceKind::name && stored.value->typeId() == QMetaType::QString &&
        !row.knowsName(stored.value->toString()))
        return {Outcome::absent, {}};
    std::optional<QVariant> value = preferenceValue(row, *stored.value);
    if (!value) return {Outcome::unreadable, {}};
    return {Outcome::stored, std::move(*value)};
}

QVariant PreferencesStore::value(const PreferenceRow& row) {
    PreferenceRead stored = read(row);
    switch (stored.outcome) {
        case PreferenceRead::Outcome::stored:
            return std::move(stored.value);
        case PreferenceRead::Outcome::unreadable:
            return row.unreadableValue();
        case PreferenceRead::Outcome::absent:
            break;
    }
    return row.fallbackValue();
}

std::optional<PreferenceValues> PreferencesStore::readGroup(PreferenceOwner owner, PreferenceTable table) {
    PreferenceValues values;
    for (const PreferenceRow* row : table) {
        if (row->owner != owner) continue;
        PreferenceRead stored = read(*row);
        if (stored.outcome == PreferenceRead::Outcome::unreadable) return std::nullopt;
        values.insert(*row, stored.outcome == PreferenceRead::Outcome::stored ? std::move(stored.value)
                                                                              : row->fallbackValue());
    }
    return values;
}

bool PreferencesStore::set(const PreferenceRow& row, const QVariant& value) {
    const std::optional<QVariant> stored = preferenceValue(row, value);
    if (!stored) return false;
    if (stored->isNull()) return remove(row);
    return write(QString::fromUtf8(row.key), *stored);
}

bool PreferencesStore::remove(const PreferenceRow& row) {
    return remove(QString::fromUtf8(row.key));
}

std::optional<QVariant> PreferencesStore::readSetting(const QString& key) {
    const auto settings = openSettings(_settingsFile);
    throwOnError(*settings, QStringLiteral("read"), key);
    if (!settings->contains(key)) return std::nullopt;
    return settings->value(key);
}

void PreferencesStore::writeSetting(const QString& key, const QVariant& value) {
    const auto settings = openSettings(_settingsFile);
    settings->setValue(key, value);
    settings->sync();
    throwOnError(*settings, QStringLiteral("write"), key);
}

void PreferencesStore::removeSetting(const QString& key) {
    const auto settings = openSettings(_settingsFile);
    settings->remove(key);
    settings->sync();
    throwOnError(*settings, QStringLiteral("remove"), key);
}

void PreferencesStore::logFirstFailure(const std::exception& error) noexcept {
    if (_failureLogged.exchange(true)) return;
    _log.error(QStringLiteral("preferences.failed"), error);
}

}  // namespace vellis
