#pragma once

#include <QNetworkReply>

#include <coroutine>
#include <memory>

namespace vellis {

// Suspends until a network reply has something to read or has finished. The coroutine resumes
// from the event loop, never inside the reply's own signal, so it may delete the reply.
class ReplyWait {
public:
    enum class Until { DataOrFinished, Finished };

    ReplyWait(QNetworkReply* reply, Until until) : _reply(reply), _until(until) {}

    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const noexcept {}

private:
    QNetworkReply* _reply;
    Until _until;
};

// Owns a QObject and deletes it later, from the event loop.
struct DeleteLater {
    void operator()(QObject* object) const {
        if (object) object->deleteLater();
    }
};
template <typename T>
using LaterPtr = std::unique_ptr<T, DeleteLater>;

}  // namespace vellis
