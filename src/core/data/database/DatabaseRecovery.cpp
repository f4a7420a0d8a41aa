#include "core/data/database/DatabaseRecovery.h"

#include "core/data/database/DatabaseErrors.h"

#include <QStringList>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace vellis {

namespace fs = std::filesystem;

namespace {

const QStringList kSuffixes = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};

fs::path toPath(const QString& path) {
    return fs::path(path.toStdU16String());
}

QString describe(const std::error_code& error) {
    return QString::fromStdString(error.message());
}

// Moves the renamed files back, newest first, so a failed recovery leaves the folder as it was.
// Returns a note for the error message when a file could not be moved back (it is kept, renamed).
QString moveBack(const std::vector<std::pair<fs::path, fs::path>>& moved) {
    QStringList stranded;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        std::error_code error;
        fs::rename(it->second, it->first, error);
        if (error) stranded << QString::fromStdU16String(it->second.u16string());
    }
    if (stranded.isEmpty()) return QString();
    return QStringLiteral(" These files stay under their set-aside names: %1.")
        .arg(stranded.join(QStringLiteral(", ")));
}

}  // namespace

bool DatabaseRecovery::isUnreadableError(const QString& errorText) {
    return errorText.contains(QStringLiteral("file is not a database")) ||
           errorText.contains(QStringLiteral("(code 26)")) ||
           errorText.contains(QStringLiteral("sqlite_error: 26"));
}

void DatabaseRecovery::setAside(const QString& path, qint64 stampMs) {
    std::vector<std::pair<fs::path, fs::path>> moved;
    for (const QString& suffix : kSuffixes) {
        const QString from = path + suffix;
        const QString to = path + QStringLiteral(".unreadable-") + QString::number(stampMs) + suffix;
        std::error_code error;
        const bool exists = fs::exists(toPath(from), error);
        if (error) {
            const QString stranded = moveBack(moved);
            throw DatabaseRecoveryError(
                QStringLiteral(
                    "Could not check for %1 while setting the unreadable note database aside: %2.%3")
                    .arg(from, describe(error), stranded));
        }
        if (!exists) continue;
        fs::rename(toPath(from), toPath(to), error);
        if (error) {
            const QString stranded = moveBack(moved);
            throw DatabaseRecoveryError(
                QStringLiteral("The note database cannot be read with its key and could not be set aside "
                               "(%1 could not be renamed to %2: %3). Nothing was deleted.%4")
                    .arg(from, to, describe(error), stranded));
        }
        moved.emplace_back(toPath(from), toPath(to));
    }
}

QCoro::Task<std::unique_ptr<VellisDatabase>> DatabaseRecovery::openDbWithRecovery(QString key, QString nodeId,
                                                                                  QString path,
                                                                                  const Clock& clock) {
    try {
        auto opening = VellisDatabase::open(key, nodeId, path, clock);
        co_return co_await opening;
    } catch (const std::exception& error) {
        if (!isUnreadableError(QString::fromUtf8(error.what()))) throw;
    }
    setAside(path, clock.nowMs());
    auto reopening = VellisDatabase::open(key, nodeId, path, clock);
    co_return co_await reopening;
}

}  // namespace vellis
