/*
 * Runs one streamed request from sending to its last event. The request gets its own client, tied
 * to the cancel token, so that closing the client interrupts whatever wait is in progress. After
 * the headers arrive, an error status is turned into an exception; otherwise the body is fed piece
 * by piece to the event reader, whose handler dispatches each event. The run ends at "done", at
 * the end of the stream or with an exception.
 */
#include "core/sync/cloud/ZovStream.h"

#include "core/sync/ReplyMoments.h"
#include "core/sync/ReplyReading.h"
#include "core/sync/SyncApiClient.h"
#include "core/sync/SyncApiException.h"
#include "core/sync/cloud/ServerSentEventReader.h"

#include <QHttpMultiPart>
#include <QNetworkReply>

namespace vellis {
namespace {

// Caps one read, so the loop returns to its cancel check between pieces of a large backlog.
constexpr qint64 kReadPieceBytes = 64 * 1024;

// Unbinds the token and closes the request's client however the request ends.
class BoundClient {
public:
    BoundClient(std::shared_ptr<SyncApiClient> client, std::shared_ptr<ZovCancelToken> token)
        : _client(std::move(client)), _token(std::move(token)) {
        // The token may outlive the request, so it holds the client weakly and does not keep it
        // alive. If the token is already cancelled, bind() runs this closer at once.
        _token->bind([weak = std::weak_ptr<SyncApiClient>(_client)] {
            if (const auto client = weak.lock()) client->close();
        });
    }
    ~BoundClient() {
        // Unbound first, so a later cancel() finds no closer for a finished request.
        _token->unbind();
        _client->close();
    }
    BoundClient(const BoundClient&) = delete;
    BoundClient& operator=(const BoundClient&) = delete;

private:
    std::shared_ptr<SyncApiClient> _client;
    std::shared_ptr<ZovCancelToken> _token;
};

// Status 0 is also what a request without an answer reports, so callers handle both alike.
[[noreturn]] void throwCancelled() {
    throw SyncApiException(0, QStringLiteral("network error: Operation canceled"));
}

}  // namespace

QCoro::Task<> sendAndConsumeZovStream(QUrl baseAddress, SyncApiOptions options, ZovStreamRequest request,
                                      std::shared_ptr<ZovCancelToken> cancelToken,
                                      ZovEventHandlers handlers) {
    // A run lasts as long as the service streams: no time limit on this client.
    options.transferTimeout = std::chrono::milliseconds(0);
    // A private token stands in for a missing one, so the code below can use it without null
    // checks.
    if (!cancelToken) cancelToken = std::make_shared<ZovCancelToken>();
    const auto client = std::make_shared<SyncApiClient>(baseAddress, options);
    // Declared before the reply, so on every exit the reply is destroyed first and the client
    // closed after it.
    const BoundClient bound(client, cancelToken);

    QNetworkRequest httpRequest = client->requestFor(client->urlFor(request.path), request.token);
    // Events must arrive as they are sent, never held back for decompression.
    httpRequest.setRawHeader("accept-encoding", "identity");
    std::unique_ptr<QNetworkReply> reply;
    if (request.form) {
        reply = client->post(httpRequest, request.form.get());
        // The form is read while the request goes out, so it lives exactly as long as the reply.
        request.form.release()->setParent(reply.get());
    } else {
        httpRequest.setRawHeader("Content-Type", "application/json; charset=utf-8");
        reply = client->send(httpRequest, "POST", request.jsonBody.value_or(QByteArray("{}")));
    }
    if (request.onUploadProgress) {
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
                         [cancelToken, report = request.onUploadProgress, reported = qint64(0)](
                             qint64 sent, qint64 total) mutable {
                             // Reports only growing counts with a known total: 100, 100 and 400 of
                             // 1000 reach the callback as 100 and 400. Qt gives a total of -1 when
                             // the size is unknown.
                             if (cancelToken->cancelled() || total <= 0 || sent <= reported) return;
                             reported = sent;
                             report(sent, total);
                         });
    }

    co_await waitForReply(reply.get(), ReplyMoment::Headers);
    if (!hasAnswer(*reply)) throwNoAnswer(*reply);
    if (const int status = statusOf(*reply); status >= 400) {
        // An error answer is read as one body, not as events, with its size bounded by the
        // options. If the connection breaks meanwhile, that failure is reported instead of a
        // half-read body.
        const QByteArray body = co_await readWholeBody(reply.get(), options.maxAnswerBytes);
        if (connectionFailed(*reply)) throwNoAnswer(*reply);
        throw SyncApiException(status, errorFromBody(body));
    }

    ServerSentEventReader reader([&cancelToken, &handlers](const ServerSentEventReader::Event& event) {
        // Checked for each event as well, because one piece can hold several events and a callback
        // may cancel between them.
        if (cancelToken->cancelled()) throwCancelled();
        return dispatchZovEvent(event, handlers);
    });
    for (;;) {
        if (cancelToken->cancelled()) throwCancelled();
        // Buffered bytes come before the finished check: a finished reply can still hold unread
        // data, and the final events would be lost otherwise.
        if (reply->bytesAvailable() > 0) {
            if (!reader.feed(reply->read(kReadPieceBytes))) co_return;
            continue;
        }
        if (reply->isFinished()) {
            // A broken connection also finishes the reply, so it must be told apart from a normal
            // end before the reader is closed.
            if (connectionFailed(*reply)) throwNoAnswer(*reply);
            reader.finish();
            co_return;
        }
        // Reached only with nothing buffered and the reply still running, so the loop sleeps until
        // one of the two changes.
        co_await waitForReply(reply.get(), ReplyMoment::DataOrFinished);
    }
}

}  // namespace vellis
