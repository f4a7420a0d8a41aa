#pragma once

#include <QtGlobal>

namespace vellis {

// Lets a long asynchronous chain notice that it has been superseded: the chain takes next() when
// it starts and, after every wait that precedes a write, stops when isStale() says a newer chain
// (or a discard, which also calls next()) came along.
class CaptureGeneration {
public:
    quint64 next() { return ++_current; }
    quint64 current() const { return _current; }
    bool isStale(quint64 generation) const { return generation != _current; }

private:
    quint64 _current = 0;
};

}  // namespace vellis
