#include "base/framework/TextScaleController.h"

#include <algorithm>
#include <cmath>

namespace vellis {

TextScaleController::TextScaleController(std::shared_ptr<PreferencesStore> store)
    : StateHolder(readStored(*store)), _store(std::move(store)) {}

double TextScaleController::clamp(double scale) {
    if (!std::isfinite(scale)) return fallback;
    return std::clamp(scale, minimum, maximum);
}

double TextScaleController::readStored(PreferencesStore& store) {
    return clamp(store.readValue<double>(QString::fromLatin1(key), fallback));
}

void TextScaleController::set(double scale) {
    const double clamped = clamp(scale);
    setState(clamped);
    _store->writeValue(QString::fromLatin1(key), clamped);
}

}  // namespace vellis
