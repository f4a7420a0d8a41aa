#pragma once

#include "base/framework/PreferenceTable.h"

#include <QVariant>

namespace vellis {

// A holder of preferences as settings sync reaches it: the value a row has now, in the row's
// stored form, and a change made through the holder's own setter (so its clamping, its rules and
// its store writes stay its own).
class PreferenceOwnerPort {
public:
    virtual ~PreferenceOwnerPort() = default;

    // Null where the preference has no value of its own (a prompt at its built-in text).
    virtual QVariant current(const PreferenceRow& row) const = 0;
    // Null returns the preference to its built-in value where it has one.
    virtual void apply(const PreferenceRow& row, const QVariant& value) = 0;
};

}  // namespace vellis
