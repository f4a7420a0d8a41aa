#pragma once

#include <functional>

namespace vellis {

// The one process-wide slot through which the recording channel's "open" request reaches the
// interface. The root view fills it while it lives; an empty slot does nothing.
class NotificationOpenHook {
public:
    static void set(std::function<void()> callback);
    static void clear();
    static bool isSet();
    // Calls the callback, if any.
    static void open();
};

}  // namespace vellis
