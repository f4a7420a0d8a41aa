#include "core/pipeline/models/ModelHost.h"

#include <utility>

namespace vellis {

ModelHost::ModelHost(QUrl baseUrl) : _baseUrl(std::move(baseUrl)) {}

const ModelHost& ModelHost::builtIn() {
    static const ModelHost host(QUrl(QStringLiteral(VELLIS_MODEL_HOST_URL)));
    return host;
}

QUrl ModelHost::fileUrl(const QString& fileName) const {
    QString base = _baseUrl.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return QUrl(base + QStringLiteral("/models/") + QString::fromUtf8(QUrl::toPercentEncoding(fileName)));
}

}  // namespace vellis
