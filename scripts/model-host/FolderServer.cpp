#include "FolderServer.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace vellis::modelhost {
namespace {

bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

}  // namespace

FolderServer::FolderServer(const QString& servedFolder)
    : _models(QDir(servedFolder).filePath(QStringLiteral("models"))) {
    _server.route(
        QStringLiteral("/models/<arg>"),
        [this](const QString& name, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            using Status = QHttpServerResponder::StatusCode;
            if (request.method() != QHttpServerRequest::Method::Get) {
                responder.write(Status::MethodNotAllowed);
                return;
            }
            const QString path = _models.filePath(name);
            if (!isPlainName(name) || !QFileInfo(path).isFile()) {
                responder.write(Status::NotFound);
                return;
            }
            auto* file = new QFile(path);
            if (!file->open(QIODevice::ReadOnly)) {
                delete file;
                responder.write(Status::NotFound);
                return;
            }
            // The responder owns the file and streams it as the client takes it, with its
            // length, so even a model of gigabytes never sits in memory.
            responder.write(file, {{"Content-Type", "application/octet-stream"}}, Status::Ok);
        });
}

quint16 FolderServer::listen(quint16 port) {
    return _server.listen(QHostAddress::LocalHost, port);
}

}  // namespace vellis::modelhost
