#include "core/sync/SyncApiCalls.h"

#include "core/sync/MultipartForm.h"
#include "core/sync/ReplyMoments.h"
#include "core/sync/ReplyReading.h"
#include "core/sync/ResponseBodyStream.h"
#include "core/sync/SyncApiException.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkReply>

namespace vellis {
namespace {

// The rest of an answer that arrived, as its status and body; a connection lost before the end
// counts as no answer, since the body is part of what the caller asked for.
struct WholeAnswer {
    int status;
    QByteArray body;
};

QCoro::Task<WholeAnswer> readAnswer(QNetworkReply* reply, qint64 maxBytes) {
    QByteArray body = co_await readWholeBody(reply, maxBytes);
    if (connectionFailed(*reply)) throwNoAnswer(*reply);
    co_return WholeAnswer{statusOf(*reply), std::move(body)};
}

}  // namespace

QCoro::Task<nlohmann::ordered_json> sendJson(std::shared_ptr<SyncApiClient> client, JsonCall call) {
    if (!call.body && call.method == "POST") call.body = nlohmann::ordered_json::object();
    QNetworkRequest request = client->requestFor(client->urlFor(call.path, call.query), call.token);
    std::optional<QByteArray> body;
    if (call.body) {
        body = QByteArray::fromStdString(call.body->dump());
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    } else {
        request.setRawHeader("Content-Type", "application/json");
    }
    const auto reply = client->send(request, call.method, body);
    const WholeAnswer answer = co_await readAnswer(reply.get(), client->options().maxAnswerBytes);
    if (!isSuccess(answer.status))
        throw SyncApiException(answer.status, errorOfJsonCall(answer.body, *reply));
    co_return objectFromBody(answer.body);
}

QCoro::Task<nlohmann::ordered_json> sendMultipart(std::shared_ptr<SyncApiClient> client, QString path,
                                                  QString token, QByteArray fieldName, QString fieldValue,
                                                  QByteArray fileFieldName, QString filePath) {
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        throw SyncApiFileError(QStringLiteral("Cannot read %1: %2").arg(filePath, file->errorString()));
    auto form = formWithFile(fieldName, fieldValue, fileFieldName, std::move(file));
    const auto reply = client->post(client->requestFor(client->urlFor(path), token), form.get());
    // The form is read while the request goes out, so it lives exactly as long as the reply.
    form.release()->setParent(reply.get());
    const WholeAnswer answer = co_await readAnswer(reply.get(), client->options().maxAnswerBytes);
    if (!isSuccess(answer.status)) throw SyncApiException(answer.status, errorFromBody(answer.body));
    co_return objectFromBody(answer.body);
}

QCoro::Task<std::unique_ptr<ResponseBodyStream>> openStream(std::shared_ptr<SyncApiClient> client,
                                                            QString path, QString token) {
    auto reply = client->send(client->requestFor(client->urlFor(path), token), "GET", std::nullopt);
    co_await waitForReply(reply.get(), ReplyMoment::Headers);
    if (!hasAnswer(*reply)) throwNoAnswer(*reply);
    // Only a 2xx body is the stored file; a redirect's body is not.
    if (isSuccess(statusOf(*reply))) co_return std::make_unique<ResponseBodyStream>(client, std::move(reply));
    const WholeAnswer answer = co_await readAnswer(reply.get(), client->options().maxAnswerBytes);
    throw SyncApiException(answer.status, errorFromBody(answer.body));
}

}  // namespace vellis
