#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <memory>

class QNetworkReply;

namespace vellis {

class SyncApiClient;

// The body of a streamed answer, read piece by piece as it arrives. Holds its client open while it
// lives; closing the client ends it.
class ResponseBodyStream {
public:
    ResponseBodyStream(std::shared_ptr<SyncApiClient> client, std::unique_ptr<QNetworkReply> reply);
    ~ResponseBodyStream();
    ResponseBodyStream(const ResponseBodyStream&) = delete;
    ResponseBodyStream& operator=(const ResponseBodyStream&) = delete;

    // The length the answer announced, or -1.
    qint64 announcedLength() const;

    // The next piece of the body; empty once it has ended. A connection lost on the way fails
    // with status 0, like a call that got no answer. A read must end before the stream goes.
    QCoro::Task<QByteArray> read();

private:
    std::shared_ptr<SyncApiClient> _client;
    std::unique_ptr<QNetworkReply> _reply;
};

}  // namespace vellis
