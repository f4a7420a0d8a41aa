#pragma once

#include "base/framework/Clock.h"

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

#include <compare>
#include <functional>

namespace vellis {

// Hybrid logical clock: a UTC instant in microseconds, a counter that orders events sharing an
// instant, and the node that owns the clock. Immutable.
//
// Text form: 2025-03-04T10:15:30.123Z-001A-<node id>. The fraction has three digits, six when the
// microseconds are not zero. Clock texts are compared as text in SQL, so this program only ever
// makes clocks from whole milliseconds of the wall clock.
class Hlc {
public:
    static constexpr int kMaxCounter = 0xFFFF;
    static constexpr qint64 kMaxDriftUs = 60'000'000;

    Hlc(qint64 instantUs, int counter, QString nodeId);

    static Hlc zero(const QString& nodeId);
    // Throws HlcFormatException.
    static Hlc parse(const QString& text);

    qint64 instantUs() const { return _instantUs; }
    int counter() const { return _counter; }
    const QString& nodeId() const { return _nodeId; }

    QString toString() const;
    QString toJson() const { return toString(); }

    // Negative, zero or positive: by instant, then counter, then node id code unit by code unit.
    int compareTo(const Hlc& other) const;
    bool operator==(const Hlc& other) const { return compareTo(other) == 0; }
    std::strong_ordering operator<=>(const Hlc& other) const { return compareTo(other) <=> 0; }

    // The next local clock. Throws ClockDriftException or OverflowException.
    Hlc increment(const Clock& wallClock) const;
    // This clock after seeing a remote one. Throws DuplicateNodeException or ClockDriftException.
    Hlc merge(const Hlc& remote, const Clock& wallClock) const;
    // The same instant and counter under another node id.
    Hlc apply(const QString& nodeId) const { return Hlc(_instantUs, _counter, nodeId); }

private:
    qint64 _instantUs;
    int _counter;
    QString _nodeId;
};

inline size_t qHash(const Hlc& hlc, size_t seed = 0) {
    return qHash(hlc.toString(), seed);
}

}  // namespace vellis

template <>
struct std::hash<vellis::Hlc> {
    size_t operator()(const vellis::Hlc& hlc) const { return qHash(hlc.toString()); }
};
