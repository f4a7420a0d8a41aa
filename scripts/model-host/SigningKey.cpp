#include "SigningKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <botan/auto_rng.h>
#include <botan/data_src.h>
#include <botan/pkcs8.h>
#include <botan/pubkey.h>

#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellis::modelhost {
namespace {

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// Made with its final mode from the first byte, so the key is never readable by others, not even
// for a moment; an existing file is never overwritten.
void writeNewPrivateFile(const QString& path, const std::string& contents) {
    const QByteArray native = QFile::encodeName(path);
    const int descriptor = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        fail(QStringLiteral("cannot create the signing key %1: %2").arg(path, qt_error_string(errno)));
    const char* data = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            const QString reason = qt_error_string(errno);
            ::close(descriptor);
            ::unlink(native.constData());
            fail(QStringLiteral("cannot write the signing key %1: %2").arg(path, reason));
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    if (::fsync(descriptor) != 0 || ::close(descriptor) != 0)
        fail(QStringLiteral("cannot write the signing key %1: %2").arg(path, qt_error_string(errno)));
}

void makePrivateFolder(const QString& folder) {
    if (QFileInfo(folder).isDir()) return;
    if (!QDir().mkpath(folder)) fail(QStringLiteral("cannot create the folder %1").arg(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

}  // namespace

QString defaultSigningKeyPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("vellis-model-host/signing-key.pem"));
}

SigningKey::SigningKey(std::unique_ptr<Botan::Ed25519_PrivateKey> key, bool created)
    : _key(std::move(key)), _created(created) {}

SigningKey SigningKey::loadOrCreate(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status{};
    if (::stat(native.constData(), &status) != 0) {
        if (errno != ENOENT)
            fail(QStringLiteral("cannot read the signing key %1: %2").arg(path, qt_error_string(errno)));
        Botan::AutoSeeded_RNG rng;
        auto key = std::make_unique<Botan::Ed25519_PrivateKey>(rng);
        makePrivateFolder(QFileInfo(path).absolutePath());
        writeNewPrivateFile(path, Botan::PKCS8::PEM_encode(*key));
        return SigningKey(std::move(key), true);
    }
    if ((status.st_mode & 077) != 0) {
        fail(QStringLiteral("the signing key %1 may be read by others; allow its owner only (chmod 600 %1)")
                 .arg(path));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read the signing key %1: %2").arg(path, file.errorString()));
    const QByteArray pem = file.readAll();
    try {
        Botan::DataSource_Memory source(reinterpret_cast<const uint8_t*>(pem.constData()),
                                        static_cast<size_t>(pem.size()));
        std::unique_ptr<Botan::Private_Key> loaded = Botan::PKCS8::load_key(source);
        auto* ed25519 = dynamic_cast<Botan::Ed25519_PrivateKey*>(loaded.get());
        if (!ed25519) fail(QStringLiteral("%1 holds no Ed25519 key").arg(path));
        loaded.release();
        return SigningKey(std::unique_ptr<Botan::Ed25519_PrivateKey>(ed25519), false);
    } catch (const Botan::Exception& error) {
        fail(QStringLiteral("%1 holds no readable private key: %2")
                 .arg(path, QString::fromUtf8(error.what())));
    }
}

QByteArray SigningKey::signatureFile(const QByteArray& manifest) const {
    Botan::AutoSeeded_RNG rng;
    Botan::PK_Signer signer(*_key, rng, "Pure");
    const std::vector<uint8_t> signature = signer.sign_message(
        reinterpret_cast<const uint8_t*>(manifest.constData()), static_cast<size_t>(manifest.size()), rng);
    return QByteArray(reinterpret_cast<const char*>(signature.data()),
                      static_cast<qsizetype>(signature.size()))
               .toBase64() +
           '\n';
}

QByteArray SigningKey::publicKeyBase64() const {
    const std::vector<uint8_t> bytes = _key->get_public_key();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
        .toBase64();
}

}  // namespace vellis::modelhost
