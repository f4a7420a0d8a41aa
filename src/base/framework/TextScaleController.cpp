#include "base/framework/TextScaleController.h"

namespace vellis {

TextScaleController::TextScaleController(std::shared_ptr<PreferencesStore> store)
    : StateHolder(readStored(*store)), _store(std::move(store)) {}

double TextScaleController::clamp(double scale) {
    return preferenceValue(prefs::textScale, scale).value_or(fallback).toDouble();
}

double TextScaleController::readStored(PreferencesStore& store) {
    return store.value(prefs::textScale).toDouble();
}

void TextScaleController::set(double scale) {
    const double clamped = clamp(scale);
    setState(clamped);
    _store->set(prefs::textScale, clamped);
}

QVariant TextScaleController::current(const PreferenceRow&) const {
    return state();
}

void TextScaleController::apply(const PreferenceRow&, const QVariant& value) {
    set(value.toDouble());
}

}  // namespace vellis
