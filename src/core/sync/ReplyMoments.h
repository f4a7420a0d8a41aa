#pragma once

#include <QCoro/QCoroTask>

class QNetworkReply;

namespace vellis {

enum class ReplyMoment {
    Headers,         // the status line and headers arrived, or the reply ended without them
    DataOrFinished,  // there are body bytes to read, or the reply ended
    Finished,
};

bool replyReached(const QNetworkReply& reply, ReplyMoment moment);

// Suspends until the reply reaches `moment`. The coroutine resumes from the event loop, never
// inside one of the reply's signals, so it may delete the reply.
QCoro::Task<> waitForReply(QNetworkReply* reply, ReplyMoment moment);

}  // namespace vellis
