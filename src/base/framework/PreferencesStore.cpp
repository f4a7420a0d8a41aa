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
    } catch (const std::exception& error) {
        logFirstFailure(error);
    } catch (...) {
        logFirstFailure(PreferencesError(QStringLiteral("could not read \"%1\"").arg(key)));
    }
    return {true, std::nullopt};
}

bool PreferencesStore::write(const QString& key, const QVariant& value) {
    try {
        writeSetting(key, value);
        return true;
    } catch (const std::exception& error) {
        logFirstFailure(error);
    } catch (...) {
        logFirstFailure(PreferencesError(QStringLiteral("could not write \"%1\"").arg(key)));
    }
    return false;
}

bool PreferencesStore::remove(const QString& key) {
    try {
        removeSetting(key);
        return true;
    } catch (const std::exception& error) {
        logFirstFailure(error);
    } catch (...) {
        logFirstFailure(PreferencesError(QStringLiteral("could not remove \"%1\"").arg(key)));
    }
    return false;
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
