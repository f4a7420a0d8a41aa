#include "LoopbackModelHost.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

#include <botan/pubkey.h>

namespace vellis::testing {

TestSigningKey::TestSigningKey() : _key(_rng) {}

QByteArray TestSigningKey::publicKey() const {
    const std::vector<uint8_t> bytes = _key.get_public_key();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QByteArray TestSigningKey::signatureFile(const QByteArray& bytes) {
    Botan::PK_Signer signer(_key, _rng, "Pure");
    const std::vector<uint8_t> signature =
        signer.sign_message(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size(), _rng);
    return QByteArray(reinterpret_cast<const char*>(signature.data()),
                      static_cast<qsizetype>(signature.size()))
        .toBase64();
}

QByteArray manifestJson(const QMap<QString, QString>& digests) {
    QByteArray json = "{\"version\": 1, \"artifacts\": {";
    bool first = true;
    for (auto it = digests.begin(); it != digests.end(); ++it) {
        if (!first) json += ", ";
        first = false;
        json += "\"" + it.key().toUtf8() + "\": \"" + it.value().toUtf8() + "\"";
    }
    return json + "}}";
}

QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

LoopbackModelHost::LoopbackModelHost() {
    _server.route("/models/<arg>",
                  [this](const QString& name, const QHttpServerRequest&, QHttpServerResponder&& responder) {
                      respond(name, responder.socket());
                  });
    // The release feed of one platform, served under its whole path.
    _server.route("/releases/<arg>/latest.json", [this](const QString& platform, const QHttpServerRequest&,
                                                        QHttpServerResponder&& responder) {
        respond(QStringLiteral("releases/%1/latest.json").arg(platform), responder.socket());
    });
    _port = _server.listen(QHostAddress::LocalHost, 0);
}

ModelHost LoopbackModelHost::host() const {
    return ModelHost(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_port)));
}

void LoopbackModelHost::serveSignedManifest(const QMap<QString, QString>& digests, TestSigningKey& key) {
    const QByteArray manifest = manifestJson(digests);
    serve(QStringLiteral("manifest.json"), File{200, manifest});
    serve(QStringLiteral("manifest.json.sig"), File{200, "\n" + key.signatureFile(manifest) + "\n"});
}

// Writes the response by hand so a test controls the length header and when the body arrives.
void LoopbackModelHost::respond(const QString& name, QTcpSocket* socket) {
    _requests.append(name);
    const File file = _files.value(name, File{404, "not found"});
    if (file.silent) {
        _held.push_back({socket, {}});
        return;
    }
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(file.status) + (file.status < 400 ? " OK" : " Error") + "\r\n";
    if (file.sendLength) {
        const qint64 length = file.announcedLength >= 0 ? file.announcedLength : file.body.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (file.endless) {
        socket->write(head);
        sendForever(socket, file.body);
        return;
    }
    if (file.holdAfter >= 0) {
        socket->write(head + file.body.left(file.holdAfter));
        _held.push_back({socket, file.body.mid(file.holdAfter)});
        return;
    }
    socket->write(head + file.body);
    socket->disconnectFromHost();
}

// Keeps a few pieces queued on the socket and adds one each time the client takes some, until the
// client goes away.
void LoopbackModelHost::sendForever(QTcpSocket* socket, QByteArray piece) {
    const QPointer<QTcpSocket> guarded(socket);
    auto topUp = [guarded, piece] {
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) return;
        while (guarded->bytesToWrite() < 4 * piece.size()) guarded->write(piece);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}

void LoopbackModelHost::releaseHeld() {
    for (Held& held : _held) {
        if (!held.socket || held.rest.isEmpty()) continue;
        held.socket->write(held.rest);
        held.socket->disconnectFromHost();
    }
    _held.clear();
}

}  // namespace vellis::testing
