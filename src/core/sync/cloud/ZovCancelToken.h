#pragma once

#include <functional>

namespace vellis {

// One per streamed cloud request, made by the caller and kept by it for cancelling. While the
// request runs it binds a closer of its connection here; cancel() closes that connection, so the
// request fails. A request bound after cancel() is closed at once. Main thread only.
class ZovCancelToken {
public:
    using Closer = std::function<void()>;

    bool cancelled() const { return _cancelled; }

    // Marks the token cancelled for good and closes the bound connection, if any. Calling it
    // again, or before any request, is harmless.
    void cancel();

    // Used by the request: remembers its closer, or runs it at once when already cancelled.
    void bind(Closer closer);
    void unbind();

private:
    bool _cancelled = false;
    Closer _closer;
};

}  // namespace vellis
