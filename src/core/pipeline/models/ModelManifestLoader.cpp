#include "core/pipeline/models/ModelManifestLoader.h"

#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ModelIntegrityException.h"
#include "core/pipeline/models/ModelSigningKey.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

namespace vellis {
namespace {

[[noreturn]] void refuseOversized(const QUrl& url) {
    throw ModelIntegrityException(QStringLiteral("%1 is larger than %2 bytes — refusing it.")
                                      .arg(url.toString())
                                      .arg(ModelManifestLoader::maxFileBytes),
                                  ModelIntegrityException::Check::manifestTrust);
}

// Reads one small file of the host whole, giving up on it as soon as it passes the size cap (the
// reply, deleted on the way out, stops the transfer).
QCoro::Task<QByteArray> fetch(QNetworkAccessManager* network, QUrl url, StallLimit stall) {
    LaterPtr<QNetworkReply> reply(network->get(QNetworkRequest(url)));
    reply->setReadBufferSize(ModelManifestLoader::maxFileBytes + 1);
    if (!co_await ReplyWait(reply.get(), ReplyWait::Until::DataOrFinished, stall))
        failStalled(reply.get(), url, stall.ms);
    const int status = replyStatus(reply.get());
    if (status != 200) {
        throw ModelIntegrityException(
            QStringLiteral("Manifest fetch failed (HTTP %1) for %2.").arg(status).arg(url.toString()),
            ModelIntegrityException::Check::manifestFetch);
    }
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > ModelManifestLoader::maxFileBytes)
        refuseOversized(url);
    QByteArray body;
    for (;;) {
        if (reply->bytesAvailable() > 0) {
            body += reply->read(ModelManifestLoader::maxFileBytes + 1 - body.size());
            if (body.size() > ModelManifestLoader::maxFileBytes) refuseOversized(url);
            continue;
        }
        if (reply->isFinished()) break;
        if (!co_await ReplyWait(reply.get(), ReplyWait::Until::DataOrFinished, stall))
            failStalled(reply.get(), url, stall.ms);
    }
    if (reply->error() != QNetworkReply::NoError) {
        throw ModelDownloadException(
            QStringLiteral("Download of %1 broke off: %2").arg(url.toString(), reply->errorString()),
            ModelDownloadException::Reason::incomplete);
    }
    co_return body;
}

}  // namespace

ModelManifestLoader::ModelManifestLoader(ModelHost host, QByteArray publicKey, StallLimit stall)
    : _host(std::move(host)), _publicKey(std::move(publicKey)), _stall(stall) {}

std::shared_ptr<ModelManifestLoader> ModelManifestLoader::shared() {
    static const std::shared_ptr<ModelManifestLoader> loader =
        std::make_shared<ModelManifestLoader>(ModelHost::builtIn(), builtInModelSigningKey());
    return loader;
}

QCoro::Task<ModelManifest> ModelManifestLoader::load() {
    const std::shared_ptr<ModelManifestLoader> self = shared_from_this();
    // A copy: co_return moves from any non-const lvalue it is given, and the cache must stay whole.
    if (_loaded) co_return ModelManifest(*_loaded);
    LaterPtr<QNetworkAccessManager> network(new QNetworkAccessManager);
    const QByteArray manifestBytes = co_await fetch(network.get(), _host.manifestUrl(), _stall);
    const QByteArray signatureFile = co_await fetch(network.get(), _host.signatureUrl(), _stall);
    ModelManifest manifest = ModelManifest::parseVerified(manifestBytes, signatureFile, _publicKey);
    _loaded = manifest;
    co_return manifest;
}

}  // namespace vellis
