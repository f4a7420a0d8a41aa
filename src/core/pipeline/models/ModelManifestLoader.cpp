#include "core/pipeline/models/ModelManifestLoader.h"

#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ModelIntegrityException.h"
#include "core/pipeline/models/ModelSigningKey.h"
#include "core/pipeline/models/ReplyWait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

namespace vellis {
namespace {

QCoro::Task<QByteArray> fetch(QNetworkAccessManager& network, QUrl url) {
    LaterPtr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    co_await ReplyWait(reply.get(), ReplyWait::Until::Finished);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) throw ModelDownloadException(reply->errorString());
    if (status.toInt() != 200) {
        throw ModelIntegrityException(QStringLiteral("Manifest fetch failed (HTTP %1) for %2.")
                                          .arg(status.toInt())
                                          .arg(url.toString()));
    }
    if (reply->error() != QNetworkReply::NoError) throw ModelDownloadException(reply->errorString());
    co_return reply->readAll();
}

}  // namespace

ModelManifestLoader::ModelManifestLoader(ModelHost host, QByteArray publicKey)
    : _host(std::move(host)), _publicKey(std::move(publicKey)) {}

ModelManifestLoader& ModelManifestLoader::shared() {
    static ModelManifestLoader loader(ModelHost::builtIn(), builtInModelSigningKey());
    return loader;
}

QCoro::Task<ModelManifest> ModelManifestLoader::load() {
    // A copy: co_return moves from any non-const lvalue it is given, and the cache must stay whole.
    if (_loaded) co_return ModelManifest(*_loaded);
    LaterPtr<QNetworkAccessManager> network(new QNetworkAccessManager);
    const QByteArray manifestBytes = co_await fetch(*network, _host.manifestUrl());
    const QByteArray signatureFile = co_await fetch(*network, _host.signatureUrl());
    ModelManifest manifest = ModelManifest::parseVerified(manifestBytes, signatureFile, _publicKey);
    _loaded = manifest;
    co_return manifest;
}

}  // namespace vellis
