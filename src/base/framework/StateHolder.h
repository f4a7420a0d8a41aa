#pragma once

#include "base/framework/StateNotifier.h"

#include <type_traits>
#include <utility>

namespace vellis {

// Holds one immutable state value that is only ever replaced whole. Views read state() and
// re-render on changed(), which fires only when the new value differs from the old one. Base is
// StateNotifier or a class derived from it that adds untyped behaviour.
template <class S, class Base = StateNotifier>
class StateHolder : public Base {
    static_assert(std::is_base_of_v<StateNotifier, Base>);

public:
    explicit StateHolder(S initial = S{}, QObject* parent = nullptr)
        : Base(parent), _state(std::move(initial)) {}

    const S& state() const { return _state; }

protected:
    void setState(S next) {
        if (next == _state) return;
        _state = std::move(next);
        Q_EMIT this->changed();
    }

private:
    S _state;
};

}  // namespace vellis
