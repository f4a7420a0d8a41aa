#include "app/SingleInstance.h"

#include "base/framework/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

namespace vellis {
namespace {

// A launch sends its location percent-encoded on one line; the first instance answers "ok" once
// it has taken it.
const QByteArray answer = QByteArrayLiteral("ok\n");
// No location comes near this; a longer line is not a launch of this program.
constexpr qsizetype maxRequestBytes = 16 * 1024;
constexpr int retryPauseMs = 50;

QString canonicalFolder(const QString& dataDir) {
    const QString canonical = QDir(dataDir).canonicalPath();
    return canonical.isEmpty() ? QDir(dataDir).absolutePath() : canonical;
}

}  // namespace

SingleInstance::SingleInstance(QString dataDir, EventLog& log, QObject* parent)
    : QObject(parent),
      _dataDir(std::move(dataDir)),
      _log(log),
      _lock(QDir(_dataDir).filePath(QString::fromLatin1(lockFileName))) {
    // A lock stays ours for as long as we run: only a process that no longer runs leaves a stale one.
    _lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& dataDir) {
    const QByteArray digest =
        QCryptographicHash::hash(canonicalFolder(dataDir).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    const QString name = QStringLiteral("vellis-") + QString::fromLatin1(digest);
    // In the user's own runtime folder, where no other user can put a socket of that name first.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

SingleInstance::Claim SingleInstance::claim(const QString& location, int answerMs) {
    makePrivateFolder(_dataDir);
    _serverName = serverName(_dataDir);
    const QDeadlineTimer deadline(answerMs);
    for (;;) {
        if (_lock.tryLock(0)) {
            listen();
            return Claim::first;
        }
        if (_lock.error() != QLockFile::LockFailedError) return Claim::unavailable;
        if (handOver(location, int(deadline.remainingTime()))) return Claim::handedOver;
        if (deadline.hasExpired()) return Claim::unanswered;
        // The holder may be starting and not listen yet, or be ending and about to free the lock.
        QThread::msleep(qMin<qint64>(retryPauseMs, deadline.remainingTime()));
    }
}

bool SingleInstance::handOver(const QString& location, int remainingMs) const {
    const QDeadlineTimer deadline(remainingMs);
    QLocalSocket socket;
    socket.connectToServer(_serverName);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) return false;
    socket.write(QUrl::toPercentEncoding(location) + '\n');
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) return false;
        reply += socket.readAll();
    }
    return reply == answer;
}

QString SingleInstance::lockProblem() const {
    switch (_lock.error()) {
        case QLockFile::NoError:
            return {};
        case QLockFile::LockFailedError:
            return QStringLiteral("held by another process");
        case QLockFile::PermissionError:
            return QStringLiteral("no permission to create ") + _lock.fileName();
        case QLockFile::UnknownError:
            break;
    }
    return QStringLiteral("could not create ") + _lock.fileName();
}

void SingleInstance::listen() {
    // We hold the lock, so a socket left under this name belongs to a process that is gone.
    QLocalServer::removeServer(_serverName);
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server->nextPendingConnection()) serve(socket);
    });
    if (!_server->listen(_serverName)) {
        // Later launches will find the lock held and no one answering, and say so; this one runs on.
        qWarning("Vellis: cannot listen for later launches on %s: %s", qUtf8Printable(_serverName),
                 qUtf8Printable(_server->errorString()));
    }
}

void SingleInstance::serve(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > maxRequestBytes) socket->abort();
            return;
        }
        const QByteArray line = socket->readLine();
        if (line.size() > maxRequestBytes) {
            socket->abort();
            return;
        }
        // One request per connection.
        socket->disconnect(this);
        socket->write(answer);
        socket->disconnectFromServer();
        receive(QUrl::fromPercentEncoding(line.chopped(1)));
    });
}

void SingleInstance::receive(const QString& location) {
    _log.log(QStringLiteral("app.second-launch"), location);
    if (_receiver) {
        _receiver(location);
    } else {
        _waiting.append(location);
    }
}

void SingleInstance::setReceiver(std::function<void(const QString& location)> receiver) {
    _receiver = std::move(receiver);
    const QStringList waiting = std::exchange(_waiting, {});
    if (_receiver) {
        for (const QString& location : waiting) _receiver(location);
    }
}

}  // namespace vellis
