#include "core/pipeline/models/ModelManifest.h"

#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ModelIntegrityException.h"

#include <QStringDecoder>

#include <botan/ed25519.h>
#include <botan/pubkey.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace vellis {
namespace {

const QString kInvalidSignature =
    QStringLiteral("Model manifest signature is invalid — refusing to trust it.");

QByteArray decodeSignature(const QByteArray& signatureFile) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(signatureFile);
    if (utf8.hasError())
        throw ModelIntegrityException(kInvalidSignature, ModelIntegrityException::Check::manifestTrust);
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw ModelIntegrityException(kInvalidSignature, ModelIntegrityException::Check::manifestTrust);
    return *decoded;
}

bool signatureVerifies(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey) {
    try {
        const Botan::Ed25519_PublicKey key(reinterpret_cast<const uint8_t*>(publicKey.constData()),
                                           static_cast<size_t>(publicKey.size()));
        Botan::PK_Verifier verifier(key, "Pure");
        return verifier.verify_message(
            reinterpret_cast<const uint8_t*>(message.constData()), static_cast<size_t>(message.size()),
            reinterpret_cast<const uint8_t*>(signature.constData()), static_cast<size_t>(signature.size()));
    } catch (const std::exception&) {
        // A malformed key or signature verifies nothing.
        return false;
    }
}

QHash<QString, QString> readArtifacts(const QByteArray& manifestBytes) {
    try {
        const auto json = nlohmann::json::parse(manifestBytes.begin(), manifestBytes.end());
        if (!json.is_object()) throw ModelManifestFormatException("The model manifest is not a JSON object.");
        const auto artifacts = json.find("artifacts");
        if (artifacts == json.end() || !artifacts->is_object()) {
            throw ModelManifestFormatException("The model manifest has no \"artifacts\" object.");
        }
        QHash<QString, QString> digests;
        for (const auto& [name, digest] : artifacts->items()) {
            if (!digest.is_string()) {
                throw ModelManifestFormatException("The model manifest has a digest that is not text.");
            }
            digests.insert(QString::fromStdString(name),
                           QString::fromStdString(digest.get<std::string>()).toLower());
        }
        return digests;
    } catch (const nlohmann::json::exception& error) {
        throw ModelManifestFormatException(QStringLiteral("The model manifest is not valid JSON: ") +
                                           QString::fromUtf8(error.what()));
    }
}

}  // namespace

ModelManifest ModelManifest::parseVerified(const QByteArray& manifestBytes, const QByteArray& signatureFile,
                                           const QByteArray& publicKey) {
    const QByteArray signature = decodeSignature(signatureFile);
    if (!signatureVerifies(manifestBytes, signature, publicKey))
        throw ModelIntegrityException(kInvalidSignature, ModelIntegrityException::Check::manifestTrust);
    ModelManifest manifest;
    manifest._digests = readArtifacts(manifestBytes);
    return manifest;
}

QString ModelManifest::digestFor(const QString& fileName) const {
    const auto found = _digests.constFind(fileName);
    if (found == _digests.constEnd()) {
        throw ModelIntegrityException(QStringLiteral("No manifest entry for \"") + fileName +
                                          QStringLiteral("\" — refusing to load an unverified artifact."),
                                      ModelIntegrityException::Check::manifestEntry);
    }
    return *found;
}

}  // namespace vellis
