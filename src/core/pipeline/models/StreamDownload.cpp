#include "core/pipeline/models/StreamDownload.h"

#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ReplyWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <exception>
#include <filesystem>

namespace vellis {
namespace {

void failIfCancelled(const std::shared_ptr<DownloadCancelToken>& cancel) {
    if (cancel && cancel->isCancelled()) throw DownloadCancelledException("Download cancelled.");
}

void openWorkingFile(QFile& file, const QString& destinationPath) {
    const QString folder = QFileInfo(destinationPath).absolutePath();
    if (!QDir().mkpath(folder))
        throw ModelFileException(QStringLiteral("Cannot create the folder ") + folder);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw ModelFileException(QStringLiteral("Cannot write ") + file.fileName() + QStringLiteral(": ") +
                                 file.errorString());
    }
}

// rename(2) replaces the destination in one step: a reader sees the old file or the new one.
void moveOver(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdString()),
                            std::filesystem::path(to.toStdString()), error);
    if (error) {
        throw ModelFileException(QStringLiteral("Cannot move ") + from + QStringLiteral(" to ") + to +
                                 QStringLiteral(": ") + QString::fromStdString(error.message()));
    }
}

QCoro::Task<> receiveInto(QFile& file, const QString& destinationPath, const DownloadProgress& onProgress,
                          const QUrl& url, const std::shared_ptr<DownloadCancelToken>& cancel) {
    failIfCancelled(cancel);
    LaterPtr<QNetworkAccessManager> network(new QNetworkAccessManager);
    LaterPtr<QNetworkReply> reply(network->get(QNetworkRequest(url)));

    co_await ReplyWait(reply.get(), ReplyWait::Until::DataOrFinished);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) throw ModelDownloadException(reply->errorString());
    if (status.toInt() >= 400) {
        throw ModelDownloadException(
            QStringLiteral("Download failed (HTTP %1) for %2").arg(status.toInt()).arg(url.toString()));
    }
    const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();

    openWorkingFile(file, destinationPath);
    qint64 received = 0;
    for (;;) {
        if (reply->bytesAvailable() > 0) {
            failIfCancelled(cancel);
            const QByteArray piece = reply->readAll();
            if (file.write(piece) != piece.size()) {
                throw ModelFileException(QStringLiteral("Cannot write ") + file.fileName() +
                                         QStringLiteral(": ") + file.errorString());
            }
            received += piece.size();
            if (total >= 1 && onProgress) {
                onProgress(std::clamp(static_cast<double>(received) / static_cast<double>(total), 0.0, 1.0));
            }
            continue;
        }
        if (reply->isFinished()) break;
        co_await ReplyWait(reply.get(), ReplyWait::Until::DataOrFinished);
    }
    if (reply->error() != QNetworkReply::NoError) throw ModelDownloadException(reply->errorString());
    if (!file.flush()) {
        throw ModelFileException(QStringLiteral("Cannot write ") + file.fileName() + QStringLiteral(": ") +
                                 file.errorString());
    }
    file.close();
}

}  // namespace

QString downloadWorkingPath(const QString& destinationPath) {
    return destinationPath + QStringLiteral(".part");
}

QCoro::Task<> streamDownload(QString destinationPath, DownloadProgress onProgress, QUrl url,
                             std::shared_ptr<DownloadCancelToken> cancel,
                             DownloadedFileCheck checkBeforeMove) {
    const QString workingPath = downloadWorkingPath(destinationPath);
    QFile file(workingPath);
    std::exception_ptr failure;
    try {
        co_await receiveInto(file, destinationPath, onProgress, url, cancel);
        if (checkBeforeMove) co_await checkBeforeMove(workingPath);
        moveOver(workingPath, destinationPath);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        file.close();
        QFile::remove(workingPath);
        std::rethrow_exception(failure);
    }
    if (onProgress) onProgress(1.0);
}

}  // namespace vellis
