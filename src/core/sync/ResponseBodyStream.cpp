#include "core/sync/ResponseBodyStream.h"

#include "core/sync/ReplyMoments.h"
#include "core/sync/ReplyReading.h"
#include "core/sync/SyncApiClient.h"

#include <QNetworkReply>

namespace vellis {
namespace {

// What a stream keeps in memory ahead of its reader; the connection waits beyond it.
constexpr qint64 kReadAheadBytes = 1024 * 1024;

}  // namespace

ResponseBodyStream::ResponseBodyStream(std::shared_ptr<SyncApiClient> client,
                                       std::unique_ptr<QNetworkReply> reply)
    : _client(std::move(client)), _reply(std::move(reply)) {
    _reply->setReadBufferSize(kReadAheadBytes);
}

ResponseBodyStream::~ResponseBodyStream() = default;

qint64 ResponseBodyStream::announcedLength() const {
    const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

QCoro::Task<QByteArray> ResponseBodyStream::read() {
    co_await waitForReply(_reply.get(), ReplyMoment::DataOrFinished);
    if (_reply->bytesAvailable() > 0) co_return _reply->read(kReadAheadBytes);
    if (connectionFailed(*_reply)) throwNoAnswer(*_reply);
    co_return QByteArray();
}

}  // namespace vellis
