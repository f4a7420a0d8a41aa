#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace vellis {

// The verified map from model file name to its lower-case SHA-256 digest.
class ModelManifest {
public:
    // Checks the Ed25519 signature (Base64 text) over the exact manifest bytes with publicKey
    // and only then reads the manifest's "artifacts". Throws ModelIntegrityException when the
    // signature does not verify and ModelManifestFormatException when the JSON is malformed.
    static ModelManifest parseVerified(const QByteArray& manifestBytes, const QByteArray& signatureFile,
                                       const QByteArray& publicKey);

    // Throws ModelIntegrityException when the manifest has no entry for fileName.
    QString digestFor(const QString& fileName) const;

    const QHash<QString, QString>& digests() const { return _digests; }

private:
    QHash<QString, QString> _digests;
};

}  // namespace vellis
