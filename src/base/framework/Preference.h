#pragma once

#include "base/framework/PreferencesStore.h"
#include "base/framework/StateHolder.h"

namespace vellis {

// One persisted preference as a state holder. It starts with the stored value (the default when
// that is absent, unreadable or of the wrong shape), so the first frame already shows it. set()
// changes the state first, then writes; a failed write leaves the new state in memory.
template <class T>
class Preference : public StateHolder<T> {
public:
    Preference(PreferencesStore& store, QString key, T defaultValue)
        : StateHolder<T>(store.readValue<T>(key, defaultValue)), _store(store), _key(std::move(key)) {}

    const QString& key() const { return _key; }

    void set(T value) {
        this->setState(value);
        _store.writeValue<T>(_key, value);
    }

private:
    PreferencesStore& _store;
    QString _key;
};

}  // namespace vellis
