#include "core/sync/cloud/ZovCancelToken.h"

#include <utility>

namespace vellis {

void ZovCancelToken::cancel() {
    _cancelled = true;
    // Forgotten before it runs: closing may end the request, which unbinds.
    Closer closer = std::exchange(_closer, nullptr);
    if (closer) closer();
}

void ZovCancelToken::bind(Closer closer) {
    if (_cancelled) {
        if (closer) closer();
        return;
    }
    _closer = std::move(closer);
}

void ZovCancelToken::unbind() {
    _closer = nullptr;
}

}  // namespace vellis
