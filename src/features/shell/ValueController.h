#pragma once

#include "base/framework/StateHolder.h"

#include <utility>

namespace vellis {

// A state holder whose whole value anyone may replace; the selection entries are all of this kind.
template <class S>
class ValueController : public StateHolder<S> {
public:
    using StateHolder<S>::StateHolder;
    void set(S value) { this->setState(std::move(value)); }
};

}  // namespace vellis
