#pragma once

#include "base/framework/EventLog.h"
#include "base/framework/PreferenceCodec.h"
#include "base/framework/PreferenceTable.h"
#include "base/framework/VellisError.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <atomic>
#include <optional>

namespace vellis {

VELLIS_DECLARE_ERROR(PreferencesError, VellisError);

// One preference as the store holds it.
struct PreferenceRead {
    enum class Outcome {
        stored,
        // Nothing stored, or a name the row does not know.
        absent,
        // The store could not be read, or the value has the wrong shape.
        unreadable,
    };
    Outcome outcome = Outcome::absent;
    // The stored value in the row's form (see preferenceValue); null unless stored.
    QVariant value;
};

// The values of a group of preferences read together, each in its row's form; a value that is
// not stored is the row's fallback.
class PreferenceValues {
public:
    QVariant value(const PreferenceRow& row) const { return _values.value(&row); }
    void insert(const PreferenceRow& row, QVariant value) { _values.insert(&row, std::move(value)); }

private:
    QHash<const PreferenceRow*, QVariant> _values;
};

// The user's preferences in the system's key-value store (QSettings). The store is a local file,
// so reads and writes are synchronous: whoever holds a preference reads its stored value when it
// is built and writes each change before the setter returns.
//
// Failures never surface as exceptions: a failed read reads as absent, a failed write answers
// false, and callers ignore both. The first failure of a run goes to the event log as
// "preferences.failed"; later ones would only repeat it.
class PreferencesStore {
public:
    // An empty settingsFile means the application's default QSettings.
    explicit PreferencesStore(QString settingsFile = {}, EventLog& log = EventLog::shared());
    virtual ~PreferencesStore() = default;
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // A preference of the table: its value in the row's form, or why there is none.
    PreferenceRead read(const PreferenceRow& row);
    // The stored value; the row's fallback when it is absent, and its unreadable value when the
    // store cannot be read or the value has the wrong shape.
    QVariant value(const PreferenceRow& row);
    // The group's values, read all together: none when any of them cannot be read or has the
    // wrong shape, so the holder keeps what it had.
    std::optional<PreferenceValues> readGroup(PreferenceOwner owner,
                                              PreferenceTable table = preferenceTable());
    // Stores the value in the row's form, clamped into its range; null removes it. A value the row
    // cannot hold (a name it does not know) is refused: nothing is written and the answer is false.
    bool set(const PreferenceRow& row, const QVariant& value);
    bool remove(const PreferenceRow& row);

    // Raw access by key, for the stores that keep keys of their own.
    std::optional<QVariant> read(const QString& key);
    // Like read(), but tells a store that could not be read apart from an absent key, for the
    // preferences whose answer on a failure differs from the one for an absent key.
    struct CheckedRead {
        bool failed = false;
        std::optional<QVariant> value;
    };
    CheckedRead readChecked(const QString& key);
    bool write(const QString& key, const QVariant& value);
    bool remove(const QString& key);

    // The stored value, or `fallback` when it is absent, unreadable or of the wrong shape
    // (an enumeration name that matches no value included).
    template <class T>
    T readValue(const QString& key, T fallback) {
        const std::optional<QVariant> stored = read(key);
        if (!stored) return fallback;
        return PreferenceCodec<T>::decode(*stored).value_or(fallback);
    }
    template <class T>
    bool writeValue(const QString& key, const T& value) {
        return write(key, PreferenceCodec<T>::encode(value));
    }

protected:
    // The settings file itself; each throws PreferencesError when the file cannot be read or
    // written. Nothing for an absent key.
    virtual std::optional<QVariant> readSetting(const QString& key);
    virtual void writeSetting(const QString& key, const QVariant& value);
    virtual void removeSetting(const QString& key);

private:
    void logFirstFailure(const std::exception& error) noexcept;

    QString _settingsFile;
    EventLog& _log;
    std::atomic<bool> _failureLogged = false;
};

}  // namespace vellis
