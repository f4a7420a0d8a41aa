#include "base/framework/NotificationOpenHook.h"

namespace vellis {
namespace {

std::function<void()>& slot() {
    static std::function<void()> callback;
    return callback;
}

}  // namespace

void NotificationOpenHook::set(std::function<void()> callback) {
    slot() = std::move(callback);
}
void NotificationOpenHook::clear() {
    slot() = nullptr;
}
bool NotificationOpenHook::isSet() {
    return static_cast<bool>(slot());
}

void NotificationOpenHook::open() {
    if (const auto callback = slot()) callback();
}

}  // namespace vellis
