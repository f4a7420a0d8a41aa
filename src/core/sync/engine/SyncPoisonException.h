#pragma once

#include "base/framework/VellisError.h"

#include <QString>
#include <QtGlobal>

namespace vellis {

// A sync-log item this device cannot open or merge. The pulled cursor stands just before it, so
// every later pass meets it again.
class SyncPoisonException : public VellisError {
public:
    SyncPoisonException(qint64 cursor, const QString& error);
    const char* typeName() const override { return "SyncPoisonException"; }

    qint64 cursor() const { return _cursor; }
    const QString& error() const { return _error; }

private:
    qint64 _cursor;
    QString _error;
};

}  // namespace vellis
