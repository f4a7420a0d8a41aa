#pragma once

#include <QObject>

namespace vellis {

// Tells waiters that an asynchronous entry settled (value, error, or disposal while loading).
class AsyncEntrySignal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void settled();

public:
    bool disposed = false;
};

}  // namespace vellis
