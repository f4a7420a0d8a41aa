#pragma once

#include "core/pipeline/models/ModelHost.h"

#include <QByteArray>
#include <QHttpServer>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTcpSocket>

#include <botan/auto_rng.h>
#include <botan/ed25519.h>

#include <memory>
#include <vector>

namespace vellis::testing {

// An Ed25519 key pair made for one test, standing in for the model publisher.
class TestSigningKey {
public:
    TestSigningKey();
    QByteArray publicKey() const;
    // The Base64 text of the signature over bytes, as the host serves it.
    QByteArray signatureFile(const QByteArray& bytes);

private:
    Botan::AutoSeeded_RNG _rng;
    Botan::Ed25519_PrivateKey _key;
};

// A model host on 127.0.0.1 that serves files under "/models/" (and the release feeds
// "/releases/<platform>/latest.json", named by that path without its first slash) exactly as told: status,
// with or without a length (or a false one), optionally holding back the rest of a body until
// released, and as a hostile host would: silent, or sending a body without end.
class LoopbackModelHost {
public:
    struct File {
        int status = 200;
        QByteArray body;
        bool sendLength = true;
        qsizetype holdAfter = -1;     // bytes sent before the rest waits for releaseHeld()
        qint64 announcedLength = -1;  // the Content-Length sent instead of the body's own
        bool silent = false;          // takes the request and never answers
        bool endless = false;         // sends body over and over for as long as the client reads
    };

    LoopbackModelHost();

    ModelHost host() const;
    QUrl fileUrl(const QString& name) const { return host().fileUrl(name); }

    void serve(const QString& name, File file) { _files[name] = std::move(file); }
    // Serves manifest.json with these digests and its signature made with key.
    void serveSignedManifest(const QMap<QString, QString>& digests, TestSigningKey& key);
    void releaseHeld();

    // The names requested so far, in order.
    const QStringList& requests() const { return _requests; }

private:
    struct Held {
        QPointer<QTcpSocket> socket;
        QByteArray rest;
    };
    void respond(const QString& name, QTcpSocket* socket);
    static void sendForever(QTcpSocket* socket, QByteArray piece);

    QHttpServer _server;
    quint16 _port = 0;
    QMap<QString, File> _files;
    QStringList _requests;
    std::vector<Held> _held;
};

QByteArray manifestJson(const QMap<QString, QString>& digests);
QString sha256Hex(const QByteArray& bytes);

}  // namespace vellis::testing
