#include "core/framework/TextScaleController.h"

#include "core/framework/RunDetached.h"

#include <algorithm>
#include <cmath>

namespace vellis {

TextScaleController::TextScaleController(std::shared_ptr<PreferencesStore> store,
                                         std::optional<double> initial)
    : StateHolder(clamp(initial.value_or(fallback))), _store(std::move(store)) {
    if (!initial) runDetached(load(QPointer<TextScaleController>(this), _store));
}

double TextScaleController::clamp(double scale) {
    if (!std::isfinite(scale)) return fallback;
    return std::clamp(scale, minimum, maximum);
}

QCoro::Task<double> TextScaleController::readStored(PreferencesStore& store) {
    co_return clamp(co_await store.readValue<double>(QString::fromLatin1(key), fallback));
}

void TextScaleController::set(double scale) {
    _userSet = true;
    const double clamped = clamp(scale);
    setState(clamped);
    runDetached([](std::shared_ptr<PreferencesStore> store, double value) -> QCoro::Task<> {
        co_await store->writeValue(QString::fromLatin1(key), value);
    }(_store, clamped));
}

QCoro::Task<> TextScaleController::load(QPointer<TextScaleController> self,
                                        std::shared_ptr<PreferencesStore> store) {
    const double stored = co_await readStored(*store);
    if (self && !self->_userSet) self->setState(stored);
}

}  // namespace vellis
