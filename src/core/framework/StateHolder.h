#pragma once

#include "core/framework/StateNotifier.h"

#include <utility>

namespace vellis {

// Holds one immutable state value that is only ever replaced whole. Views read state() and
// re-render on changed(), which fires only when the new value differs from the old one.
template <class S>
class StateHolder : public StateNotifier {
public:
    explicit StateHolder(S initial = S{}, QObject* parent = nullptr)
        : StateNotifier(parent), _state(std::move(initial)) {}

    const S& state() const { return _state; }

protected:
    void setState(S next) {
        if (next == _state) return;
        _state = std::move(next);
        Q_EMIT changed();
    }

private:
    S _state;
};

}  // namespace vellis
