#include "core/sync/ReplyReading.h"

#include "core/sync/ReplyMoments.h"
#include "core/sync/SyncApiException.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <optional>

namespace vellis {
namespace {

std::optional<QString> errorTextOf(const QByteArray& body) {
    const auto parsed = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    const auto error = parsed.find("error");
    if (error == parsed.end() || !error->is_string()) return std::nullopt;
    return QString::fromStdString(error->get<std::string>());
}

}  // namespace

bool hasAnswer(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

bool connectionFailed(const QNetworkReply& reply) {
    if (!hasAnswer(reply)) return true;
    // Once a status arrived, only errors of the connection itself (Qt numbers them below 100) or
    // a broken protocol mean the answer is incomplete; Qt reports HTTP statuses as errors of
    // other numbers (400 as an "invalid operation", 407 as a proxy error, ...).
    const int code = reply.error();
    return (code >= 1 && code <= 99) || code == QNetworkReply::ProtocolFailure;
}

int statusOf(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

void throwNoAnswer(const QNetworkReply& reply) {
    throw SyncApiException(0, QStringLiteral("network error: ") + reply.errorString());
}

QCoro::Task<QByteArray> readWholeBody(QNetworkReply* reply, qint64 maxBytes) {
    QByteArray body;
    for (;;) {
        if (reply->bytesAvailable() > 0) {
            body += reply->read(maxBytes + 1 - body.size());
            if (body.size() > maxBytes) {
                reply->abort();
                throw SyncApiFormatError(QStringLiteral("The answer is longer than %1 bytes.").arg(maxBytes));
            }
            continue;
        }
        if (reply->isFinished()) co_return body;
        co_await waitForReply(reply, ReplyMoment::DataOrFinished);
    }
}

nlohmann::ordered_json objectFromBody(const QByteArray& body) {
    if (body.isEmpty()) return nlohmann::ordered_json::object();
    auto parsed = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_discarded()) throw SyncApiFormatError(QStringLiteral("The answer is not JSON."));
    if (!parsed.is_object()) throw SyncApiFormatError(QStringLiteral("The answer is not a JSON object."));
    return parsed;
}

QString errorOfJsonCall(const QByteArray& body, const QNetworkReply& reply) {
    if (auto text = errorTextOf(body)) return *text;
    return reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
}

QString errorFromBody(const QByteArray& body) {
    if (auto text = errorTextOf(body)) return *text;
    if (!body.isEmpty()) return QString::fromUtf8(body);
    return QStringLiteral("request failed");
}

}  // namespace vellis
