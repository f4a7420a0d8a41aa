#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace vellis {

// Everything that reads the time takes a Clock, so tests can drive time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;  // milliseconds since the Unix epoch
    virtual qint64 nowUs() const = 0;  // microseconds since the Unix epoch
    virtual QDateTime nowLocal() const = 0;
};

class SystemClock final : public Clock {
public:
    qint64 nowMs() const override;
    qint64 nowUs() const override;
    QDateTime nowLocal() const override;

    static SystemClock& instance();
};

}  // namespace vellis
