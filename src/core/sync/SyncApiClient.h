#pragma once

#include "core/sync/SyncApiOptions.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;

namespace vellis {

using QueryItems = QList<QPair<QString, QString>>;

// The one HTTP client of a SyncApi. The calls of an instance share it and each keeps it alive
// while it runs, so an instance may go away while its calls are still under way.
class SyncApiClient {
public:
    SyncApiClient(QUrl baseAddress, SyncApiOptions options);
    ~SyncApiClient();
    SyncApiClient(const SyncApiClient&) = delete;
    SyncApiClient& operator=(const SyncApiClient&) = delete;

    const SyncApiOptions& options() const { return _options; }

    // Ends every running request and refuses every later one (status 0).
    void close();

    // The base address and the endpoint path joined as text; query items, when given, are the
    // whole query.
    QUrl urlFor(const QString& path, const QueryItems& query = {}) const;

    // A request carrying the client build number and, when a token is given, the bearer token.
    QNetworkRequest requestFor(const QUrl& url, const std::optional<QString>& token) const;

    // Starts a request on this client; the caller owns the reply. Fails with status 0 once the
    // client is closed.
    std::unique_ptr<QNetworkReply> send(const QNetworkRequest& request, const QByteArray& method,
                                        const std::optional<QByteArray>& body);
    std::unique_ptr<QNetworkReply> post(const QNetworkRequest& request, QHttpMultiPart* form);

private:
    void failIfClosed() const;
    // Starts the stall limit on a new request, when one is set.
    void watch(QNetworkReply* reply);

    QByteArray _baseAddress;
    SyncApiOptions _options;
    std::unique_ptr<QNetworkAccessManager> _network;
    bool _closed = false;
};

}  // namespace vellis
