#pragma once

#include <QString>
#include <QUrl>

namespace vellis {

// The static host the model files, the manifest and its signature are fetched from. The
// program's host is fixed at build time; tests point a ModelHost at a loopback server.
class ModelHost {
public:
    explicit ModelHost(QUrl baseUrl);

    // The host this build was configured with.
    static const ModelHost& builtIn();

    const QUrl& baseUrl() const { return _baseUrl; }
    // The address of a file under the host's "/models/" folder.
    QUrl fileUrl(const QString& fileName) const;
    QUrl manifestUrl() const { return fileUrl(QStringLiteral("manifest.json")); }
    QUrl signatureUrl() const { return fileUrl(QStringLiteral("manifest.json.sig")); }

private:
    QUrl _baseUrl;
};

}  // namespace vellis
