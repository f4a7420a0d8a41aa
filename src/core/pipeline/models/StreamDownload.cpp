#include "core/pipeline/models/StreamDownload.h"

#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/Sha256Stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>

#include <unistd.h>

namespace vellis {
namespace {

// The reply holds at most this much unread; the network pauses until it is written out, so a
// fast host cannot pile a body up in memory.
constexpr qint64 kReadBufferBytes = 2 * 1024 * 1024;

void failIfCancelled(const std::shared_ptr<DownloadCancelToken>& cancel) {
    if (cancel && cancel->isCancelled()) throw DownloadCancelledException("Download cancelled.");
}

[[noreturn]] void failTooLarge(const QUrl& url, qint64 bytes, qint64 maxBytes) {
    throw ModelDownloadException(
        QStringLiteral("Download of %1 is larger than expected: %2 bytes, at most %3")
            .arg(url.toString())
            .arg(bytes)
            .arg(maxBytes),
        ModelDownloadException::Reason::tooLarge);
}

// The ".part" file, written straight to the file system so that a full disk fails the very write
// that hit it, with its cause.
class WorkingFile {
public:
    explicit WorkingFile(const QString& path) : _file(path) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            throw ModelFileException(QStringLiteral("Cannot create the folder ") + folder);
        if (!_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            throw ModelFileException(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                                     _file.errorString());
        }
    }

    void write(const QByteArray& piece) {
        const char* data = piece.constData();
        qsizetype left = piece.size();
        while (left > 0) {
            const ssize_t written = ::write(_file.handle(), data, static_cast<size_t>(left));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) {
                const int error = errno;
                throw ModelFileException(QStringLiteral("Cannot write ") + _file.fileName() +
                                             QStringLiteral(": ") +
                                             QString::fromLocal8Bit(std::strerror(error)),
                                         error == ENOSPC || error == EDQUOT);
            }
            data += written;
            left -= written;
        }
    }

    void close() { _file.close(); }

private:
    QFile _file;
};

QCoro::Task<DownloadedFile> receive(QString destinationPath, DownloadProgress onProgress, QUrl url,
                                    std::shared_ptr<DownloadCancelToken> cancel, DownloadLimits limits) {
    failIfCancelled(cancel);
    LaterPtr<QNetworkAccessManager> network(new QNetworkAccessManager);
    LaterPtr<QNetworkReply> reply(network->get(QNetworkRequest(url)));
    reply->setReadBufferSize(kReadBufferBytes);

    if (!co_await ReplyWait(reply.get(), ReplyWait::Until::DataOrFinished, limits.stall))
        failStalled(reply.get(), url, limits.stall.ms);
    const int status = replyStatus(reply.get());
    if (status >= 400) {
        throw ModelDownloadException(
            QStringLiteral("Download failed (HTTP %1) for %2").arg(status).arg(url.toString()),
            ModelDownloadException::Reason::httpError, status);
    }
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 total = announced.isValid() ? announced.toLongLong() : -1;
    if (limits.maxBytes > 0 && total > limits.maxBytes) failTooLarge(url, total, limits.maxBytes);

    const QString workingPath = downloadWorkingPath(destinationPath);
    WorkingFile file(workingPath);
    Sha256Stream digest;
    qint64 received = 0;
    for (;;) {
        if (reply->bytesAvailable() > 0) {
            failIfCancelled(cancel);
            const QByteArray piece = reply->read(kReadBufferBytes);
            received += piece.size();
            if (limits.maxBytes > 0 && received > limits.maxBytes)
                failTooLarge(url, received, limits.maxBytes);
            file.write(piece);
            digest.update(piece);
            if (total >= 1 && onProgress) {
                onProgress(std::clamp(static_cast<double>(received) / static_cast<double>(total), 0.0, 1.0));
            }
            continue;
        }
        if (reply->isFinished()) break;
        if (!co_await ReplyWait(reply.get(), ReplyWait::Until::DataOrFinished, limits.stall))
            failStalled(reply.get(), url, limits.stall.ms);
    }
    if (total >= 0 && received != total) {
        throw ModelDownloadException(QStringLiteral("Download of %1 ended after %2 of its %3 bytes")
                                         .arg(url.toString())
                                         .arg(received)
                                         .arg(total),
                                     ModelDownloadException::Reason::incomplete);
    }
    if (reply->error() != QNetworkReply::NoError) {
        throw ModelDownloadException(
            QStringLiteral("Download of %1 broke off: %2").arg(url.toString(), reply->errorString()),
            ModelDownloadException::Reason::incomplete);
    }
    file.close();
    co_return DownloadedFile{workingPath, received, digest.finishHex()};
}

}  // namespace

QString downloadWorkingPath(const QString& destinationPath) {
    return destinationPath + QStringLiteral(".part");
}

// rename(2) replaces the destination in one step: a reader sees the old file or the new one.
DownloadedFile moveIntoPlace(const DownloadedFile& checked, const QString& destinationPath) {
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(checked.path.toStdString()),
                            std::filesystem::path(destinationPath.toStdString()), error);
    if (error) {
        throw ModelFileException(QStringLiteral("Cannot move ") + checked.path + QStringLiteral(" to ") +
                                 destinationPath + QStringLiteral(": ") +
                                 QString::fromStdString(error.message()));
    }
    return DownloadedFile{destinationPath, checked.size, checked.sha256};
}

QCoro::Task<DownloadedFile> streamDownload(QString destinationPath, DownloadProgress onProgress, QUrl url,
                                           std::shared_ptr<DownloadCancelToken> cancel,
                                           DownloadedFileCheck checkBeforeMove, DownloadLimits limits) {
    std::exception_ptr failure;
    DownloadedFile placed;
    try {
        QCoro::Task<DownloadedFile> receiving = receive(destinationPath, onProgress, url, cancel, limits);
        const DownloadedFile received = co_await receiving;
        if (checkBeforeMove) co_await checkBeforeMove(received);
        placed = moveIntoPlace(received, destinationPath);
    } catch (const std::exception&) {
        failure = std::current_exception();  // raised once the partial file is gone
    }
    if (failure) {
        QFile::remove(downloadWorkingPath(destinationPath));
        std::rethrow_exception(failure);
    }
    if (onProgress) onProgress(1.0);
    co_return placed;
}

}  // namespace vellis
