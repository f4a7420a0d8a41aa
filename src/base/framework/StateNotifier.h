#pragma once

#include <QObject>

namespace vellis {

// The signal half of a state holder; moc needs a non-template class to carry it.
class StateNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

}  // namespace vellis
