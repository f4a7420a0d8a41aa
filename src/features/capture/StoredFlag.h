#pragma once

#include "base/framework/PreferencesStore.h"

#include <QString>

namespace vellis {

// A one-time flag of capture: false when absent; `whenUnreadable` when the store cannot be read
// or holds something that is not a bool there, so that a broken store never makes the program
// ask or offer by mistake.
inline bool readStoredFlag(PreferencesStore& store, const QString& key, bool whenUnreadable) {
    const PreferencesStore::CheckedRead read = store.readChecked(key);
    if (read.failed) return whenUnreadable;
    if (!read.value) return false;
    return PreferenceCodec<bool>::decode(*read.value).value_or(whenUnreadable);
}

}  // namespace vellis
