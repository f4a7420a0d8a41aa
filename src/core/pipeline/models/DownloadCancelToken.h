#pragma once

#include <atomic>

namespace vellis {

// A flag the owner of a download sets to stop it; the download checks it before the request
// and at every received piece.
class DownloadCancelToken {
public:
    void cancel() { _cancelled.store(true); }
    bool isCancelled() const { return _cancelled.load(); }

private:
    std::atomic<bool> _cancelled{false};
};

}  // namespace vellis
