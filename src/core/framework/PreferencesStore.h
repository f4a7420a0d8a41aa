#pragma once

#include "core/framework/PreferenceCodec.h"
#include "core/framework/TimerFactory.h"

#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>

namespace vellis {

// The user's preferences in the system's key-value store (QSettings), reached asynchronously as
// the platform's store is. Failures never surface as exceptions: a failed read reads as absent, a
// failed write answers false, and callers ignore both.
//
// Tests inject a delay (on the given timer factory) and failures. The store must outlive the
// reads and writes it started.
class PreferencesStore {
public:
    struct Faults {
        int readDelayMs = 0;
        int writeDelayMs = 0;
        bool failReads = false;
        bool failWrites = false;
    };

    // An empty settingsFile means the application's default QSettings.
    explicit PreferencesStore(TimerFactory& timers = QtTimerFactory::instance(), QString settingsFile = {});

    QCoro::Task<std::optional<QVariant>> read(QString key);
    QCoro::Task<bool> write(QString key, QVariant value);
    QCoro::Task<bool> remove(QString key);

    // The stored value, or `fallback` when it is absent, unreadable or of the wrong shape
    // (an enumeration name that matches no value included).
    template <class T>
    QCoro::Task<T> readValue(QString key, T fallback) {
        const std::optional<QVariant> stored = co_await read(std::move(key));
        if (!stored) co_return fallback;
        co_return PreferenceCodec<T>::decode(*stored).value_or(fallback);
    }
    template <class T>
    QCoro::Task<bool> writeValue(QString key, T value) {
        return write(std::move(key), PreferenceCodec<T>::encode(value));
    }

    void setFaults(Faults faults) { _faults = faults; }

private:
    QCoro::Task<> waitFor(int ms);

    TimerFactory& _timers;
    QString _settingsFile;
    Faults _faults;
};

}  // namespace vellis
