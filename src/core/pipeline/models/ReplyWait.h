#pragma once

#include <QNetworkReply>
#include <QUrl>

#include <coroutine>
#include <memory>

namespace vellis {

class TimerFactory;

// How long a transfer may go without receiving a byte before it counts as stalled: a silent or
// stuck host must end in a clear failure, never in a wait without end.
inline constexpr int kDownloadStallTimeoutMs = 60'000;

struct StallLimit {
    TimerFactory* timers = nullptr;  // null: the event loop's own timers
    int ms = kDownloadStallTimeoutMs;
};

// Suspends until a network reply has something to read or has finished, or until the stall limit
// runs out; co_await gives false in that last case. The coroutine resumes from the event loop,
// never inside the reply's own signal or the timer's callback, so it may delete the reply.
class ReplyWait {
public:
    enum class Until { DataOrFinished, Finished };

    // Without a stall limit the wait has no end of its own.
    ReplyWait(QNetworkReply* reply, Until until, StallLimit stall = {nullptr, 0})
        : _reply(reply), _until(until), _stall(stall) {}

    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> handle);
    // Whether the reply moved (data or its end) before the limit ran out.
    bool await_resume();

    struct Wake;

private:
    QNetworkReply* _reply;
    Until _until;
    StallLimit _stall;
    std::shared_ptr<Wake> _wake;
};

// Aborts a reply whose wait ran out and throws ModelDownloadException (stalled).
[[noreturn]] void failStalled(QNetworkReply* reply, const QUrl& url, int stallMs);

// The HTTP status of a reply whose head has arrived (or that has finished). Throws
// ModelDownloadException (host unreachable) when no HTTP answer came at all.
int replyStatus(QNetworkReply* reply);

// Owns a QObject and deletes it later, from the event loop.
struct DeleteLater {
    void operator()(QObject* object) const {
        if (object) object->deleteLater();
    }
};
template <typename T>
using LaterPtr = std::unique_ptr<T, DeleteLater>;

}  // namespace vellis
