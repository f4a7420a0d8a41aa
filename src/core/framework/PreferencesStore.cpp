#include "core/framework/PreferencesStore.h"

#include <QSettings>

#include <memory>

namespace vellis {
namespace {

std::unique_ptr<QSettings> openSettings(const QString& file) {
    return file.isEmpty() ? std::make_unique<QSettings>()
                          : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

}  // namespace

PreferencesStore::PreferencesStore(TimerFactory& timers, QString settingsFile)
    : _timers(timers), _settingsFile(std::move(settingsFile)) {}

QCoro::Task<> PreferencesStore::waitFor(int ms) {
    if (ms > 0) co_await sleepFor(_timers, ms);
}

QCoro::Task<std::optional<QVariant>> PreferencesStore::read(QString key) {
    co_await waitFor(_faults.readDelayMs);
    if (_faults.failReads) co_return std::nullopt;
    try {
        const auto settings = openSettings(_settingsFile);
        if (settings->status() != QSettings::NoError || !settings->contains(key)) co_return std::nullopt;
        co_return settings->value(key);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> PreferencesStore::write(QString key, QVariant value) {
    co_await waitFor(_faults.writeDelayMs);
    if (_faults.failWrites) co_return false;
    try {
        const auto settings = openSettings(_settingsFile);
        settings->setValue(key, value);
        settings->sync();
        co_return settings->status() == QSettings::NoError;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> PreferencesStore::remove(QString key) {
    co_await waitFor(_faults.writeDelayMs);
    if (_faults.failWrites) co_return false;
    try {
        const auto settings = openSettings(_settingsFile);
        settings->remove(key);
        settings->sync();
        co_return settings->status() == QSettings::NoError;
    } catch (...) {
        co_return false;
    }
}

}  // namespace vellis
