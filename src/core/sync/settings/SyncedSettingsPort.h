#pragma once

#include "base/framework/PreferenceTable.h"

#include <QObject>
#include <QVariant>

namespace vellis {

// The program's preferences as settings sync sees them: the rows of the preference table that
// carry a sync key, each read in its row's stored form and changed only through the setters the
// settings pages use.
class SyncedSettingsPort : public QObject {
    Q_OBJECT
public:
    // The row's value now; null where it has none of its own (a prompt at its built-in text).
    virtual QVariant current(const PreferenceRow& row) = 0;
    // A pulled value, in the row's stored form and of a name the row knows; null returns the
    // preference to its built-in value.
    virtual void apply(const PreferenceRow& row, const QVariant& value) = 0;

signals:
    // After any synced preference may have changed.
    void changed();
};

}  // namespace vellis
