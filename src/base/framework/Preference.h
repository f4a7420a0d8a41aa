#pragma once

#include "base/framework/PreferenceOwnerPort.h"
#include "base/framework/PreferencesStore.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "base/framework/StateHolder.h"

#include <memory>

namespace vellis {

// One persisted preference of no controller of its own, as a state holder of its value in the
// row's form. It starts with the stored value (the row's fallback when that is absent,
// unreadable or of the wrong shape), so the first frame already shows it. set() changes the state
// first, then writes; a failed write leaves the new value in memory.
class Preference : public StateHolder<QVariant>, public PreferenceOwnerPort {
public:
    Preference(std::shared_ptr<PreferencesStore> store, const PreferenceRow& row)
        : StateHolder(store->value(row)), _store(std::move(store)), _row(row) {}

    const PreferenceRow& row() const { return _row; }

    // Clamped into the row's range; a value the row cannot hold (a name it does not know)
    // changes nothing.
    void set(const QVariant& value) {
        std::optional<QVariant> next = preferenceValue(_row, value);
        if (!next) return;
        setState(*next);
        _store->set(_row, *next);
    }

    QVariant current(const PreferenceRow&) const override { return state(); }
    void apply(const PreferenceRow&, const QVariant& value) override { set(value); }

private:
    std::shared_ptr<PreferencesStore> _store;
    const PreferenceRow& _row;
};

// A row as the key of its entry; entries are told apart by the row's store key.
struct PreferenceKey {
    const PreferenceRow* row;
    operator QString() const { return QString::fromUtf8(row->key); }
};

// The holder of each preference of owner `preference`: a new setting needs no controller, only
// its row and the page that shows it. Read as container.read(preferenceProvider, PreferenceKey{&row}).
inline const ProviderFamily<Preference, PreferenceKey> preferenceProvider{
    "preference", [](Ref& ref, const PreferenceKey& key) {
        return std::make_shared<Preference>(ref.watch(preferencesStoreProvider), *key.row);
    }};

}  // namespace vellis
