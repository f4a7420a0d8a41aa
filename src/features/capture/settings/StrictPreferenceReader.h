#pragma once

#include "base/framework/PreferencesStore.h"

#include <QString>

#include <optional>

namespace vellis {

// Reads a group of preferences that load all together or not at all: once a key cannot be read
// or holds a value of the wrong type, failed() is set and the caller keeps what it had. A
// missing key is no failure; it reads as nothing.
class StrictPreferenceReader {
public:
    explicit StrictPreferenceReader(PreferencesStore& store) : _store(store) {}

    bool failed() const { return _failed; }

    template <class T>
    std::optional<T> read(const char* key) {
        const PreferencesStore::CheckedRead stored = _store.readChecked(QString::fromLatin1(key));
        if (stored.failed) _failed = true;
        if (!stored.value) return std::nullopt;
        std::optional<T> value = PreferenceCodec<T>::decode(*stored.value);
        if (!value) _failed = true;
        return value;
    }

    // A stored enumeration name: the value of that name, else the fallback. Only a stored value
    // that is not text counts as the wrong type; an unknown name is no failure.
    template <NamedEnum E>
    E name(const char* key, E fallback) {
        const std::optional<QString> text = read<QString>(key);
        return text ? enumFromNameOr<E>(*text, fallback) : fallback;
    }

private:
    PreferencesStore& _store;
    bool _failed = false;
};

}  // namespace vellis
