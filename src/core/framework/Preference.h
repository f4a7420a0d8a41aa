#pragma once

#include "core/framework/PreferencesStore.h"
#include "core/framework/RunDetached.h"
#include "core/framework/StateHolder.h"

#include <QPointer>

#include <optional>

namespace vellis {

// One persisted preference as a state holder. It starts with a synchronous default and applies
// the stored value when that arrives, unless the user has set a value in the meantime: what the
// user chose is never overwritten by an older stored value. set() changes the state first, then
// persists; a failed read or write is ignored.
template <class T>
class Preference : public StateHolder<T> {
public:
    // With `alreadyRead` (a value read before the first frame) there is no late load.
    Preference(PreferencesStore& store, QString key, T defaultValue,
               std::optional<T> alreadyRead = std::nullopt)
        : StateHolder<T>(alreadyRead.value_or(defaultValue)),
          _store(store),
          _key(std::move(key)),
          _defaultValue(std::move(defaultValue)),
          _loaded(alreadyRead.has_value()) {
        if (!_loaded) runDetached(lateLoad(QPointer<Preference>(this), _store, _key, _defaultValue));
    }

    const QString& key() const { return _key; }
    // Whether the stored value has been read (or the read has failed).
    bool isLoaded() const { return _loaded; }
    bool hasUserSet() const { return _userSet; }

    void set(T value) {
        _userSet = true;
        this->setState(value);
        runDetached(persist(_store, _key, std::move(value)));
    }

private:
    static QCoro::Task<> lateLoad(QPointer<Preference> self, PreferencesStore& store, QString key,
                                  T fallback) {
        const T stored = co_await store.readValue<T>(key, fallback);
        if (!self) co_return;
        self->_loaded = true;
        if (!self->_userSet) self->setState(stored);
    }

    static QCoro::Task<> persist(PreferencesStore& store, QString key, T value) {
        co_await store.writeValue<T>(std::move(key), std::move(value));
    }

    PreferencesStore& _store;
    QString _key;
    T _defaultValue;
    bool _loaded = false;
    bool _userSet = false;
};

}  // namespace vellis
