#include "core/sync/SyncApiClient.h"

#include "core/sync/StallWatch.h"
#include "core/sync/SyncApi.h"
#include "core/sync/SyncApiException.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace vellis {

SyncApiClient::SyncApiClient(QUrl baseAddress, SyncApiOptions options)
    : _baseAddress(baseAddress.toEncoded()), _options(options), _network(new QNetworkAccessManager) {
    // A redirect is answered as it came: a bearer token never follows one to another address.
    _network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

SyncApiClient::~SyncApiClient() = default;

void SyncApiClient::close() {
    _closed = true;
    QList<QPointer<QNetworkReply>> running;
    for (QNetworkReply* reply : _network->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly))
        running.append(reply);
    for (const QPointer<QNetworkReply>& reply : running) {
        if (reply) reply->abort();
    }
}

void SyncApiClient::failIfClosed() const {
    if (_closed) throw SyncApiException(0, QStringLiteral("network error: Client is already closed."));
}

QUrl SyncApiClient::urlFor(const QString& path, const QueryItems& query) const {
    QByteArray text = _baseAddress + path.toUtf8();
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto& [key, value] : query) {
            if (!encoded.isEmpty()) encoded += '&';
            encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        text += '?' + encoded;
    }
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QNetworkRequest SyncApiClient::requestFor(const QUrl& url, const std::optional<QString>& token) const {
    QNetworkRequest request(url);
    request.setRawHeader("X-Vellis-Client", QByteArray::number(SyncApi::clientBuild()));
    if (token) request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    return request;
}

std::unique_ptr<QNetworkReply> SyncApiClient::send(const QNetworkRequest& request, const QByteArray& method,
                                                   const std::optional<QByteArray>& body) {
    failIfClosed();
    std::unique_ptr<QNetworkReply> reply;
    if (method == "GET")
        reply.reset(_network->get(request));
    else if (body)
        reply.reset(_network->sendCustomRequest(request, method, *body));
    else
        reply.reset(_network->sendCustomRequest(request, method));
    watch(reply.get());
    return reply;
}

std::unique_ptr<QNetworkReply> SyncApiClient::post(const QNetworkRequest& request, QHttpMultiPart* form) {
    failIfClosed();
    std::unique_ptr<QNetworkReply> reply(_network->post(request, form));
    watch(reply.get());
    return reply;
}

void SyncApiClient::watch(QNetworkReply* reply) {
    if (_options.transferTimeout.count() <= 0) return;
    watchForStall(reply, _options.timers ? *_options.timers : QtTimerFactory::instance(),
                  _options.transferTimeout);
}

}  // namespace vellis
