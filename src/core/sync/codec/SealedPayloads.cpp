#include "core/sync/codec/SealedPayloads.h"

#include "base/framework/RunOnWorker.h"
#include "core/sync/codec/ChangesetCodec.h"
#include "core/sync/crypto/SyncCrypto.h"

#include <QByteArray>

namespace vellis {
namespace {

QString seal(const SecretBytes& syncKey, const QByteArray& compressed) {
    return QString::fromLatin1(SyncCrypto::encrypt(syncKey, compressed).toBase64());
}

QByteArray unseal(const SecretBytes& syncKey, const QString& text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw SealedTextError(QStringLiteral("sealed text is not base64"));
    const SecretBytes plain = SyncCrypto::decrypt(*decoded, syncKey);
    return QByteArray(reinterpret_cast<const char*>(plain.data()), qsizetype(plain.size()));
}

QString failureText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const VellisError*>(&error))
        return QStringLiteral("%1: %2").arg(QString::fromUtf8(own->typeName()), own->message());
    return QString::fromUtf8(error.what());
}

}  // namespace

QString SealedPayloads::sealChangeset(const SecretBytes& syncKey, const CrdtChangeset& changeset) {
    return seal(syncKey, ChangesetCodec::encode(changeset));
}

QString SealedPayloads::sealSnapshot(const SecretBytes& syncKey, const CrdtChangeset& changeset) {
    return seal(syncKey, SnapshotCodec::encode(changeset));
}

OpenedPage SealedPayloads::openPage(const SecretBytes& syncKey, const QStringList& texts) {
    OpenedPage page;
    for (const QString& text : texts) {
        try {
            page.changesets.push_back(ChangesetCodec::decode(unseal(syncKey, text)));
        } catch (const std::exception& error) {
            page.error = failureText(error);
            break;
        }
    }
    return page;
}

CrdtChangeset SealedPayloads::openSnapshot(const SecretBytes& syncKey, const QString& text) {
    return SnapshotCodec::decode(unseal(syncKey, text));
}

QCoro::Task<QString> SealedPayloads::sealChangesetOffMain(SecretBytes syncKey, CrdtChangeset changeset) {
    co_return co_await runOnWorker([key = std::move(syncKey), changeset = std::move(changeset)] {
        return sealChangeset(key, changeset);
    });
}

QCoro::Task<QString> SealedPayloads::sealSnapshotOffMain(SecretBytes syncKey, CrdtChangeset changeset) {
    co_return co_await runOnWorker([key = std::move(syncKey), changeset = std::move(changeset)] {
        return sealSnapshot(key, changeset);
    });
}

QCoro::Task<OpenedPage> SealedPayloads::openPageOffMain(SecretBytes syncKey, QStringList texts) {
    co_return co_await runOnWorker(
        [key = std::move(syncKey), texts = std::move(texts)] { return openPage(key, texts); });
}

QCoro::Task<CrdtChangeset> SealedPayloads::openSnapshotOffMain(SecretBytes syncKey, QString text) {
    co_return co_await runOnWorker(
        [key = std::move(syncKey), text = std::move(text)] { return openSnapshot(key, text); });
}

}  // namespace vellis
