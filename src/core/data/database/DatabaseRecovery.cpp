#include "core/data/database/DatabaseRecovery.h"

#include "base/framework/RunOnWorker.h"
#include "base/sqlite/SqlErrors.h"
#include "base/sqlite/SqliteStatement.h"
#include "core/data/database/DatabaseErrors.h"
#include "core/data/database/SqlCipherKey.h"
#include "core/data/database/SqliteConnection.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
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

// How many pages of the file authenticate with the key in this form: the file's pages less those
// SQLCipher's integrity check names. Opens the file read-only and runs nothing that reads it through
// the database engine, so a damaged file is left exactly as it was.
qint64 authenticatedPages(const QString& path, const QString& key, SqlCipherKey::Form form) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{raw};
    if (rc != SQLITE_OK || SqliteConnection::cipherVersion(raw).isEmpty()) return 0;
    SqlCipherKey::apply(raw, key, form);
    const auto pageSizeRows = SqliteStatement::query(raw, QStringLiteral("PRAGMA cipher_page_size"));
    const qint64 pageSize = pageSizeRows.empty() ? 0 : pageSizeRows.front().text(0).toLongLong();
    if (pageSize <= 0) return 0;
    const qint64 pages = QFileInfo(path).size() / pageSize;

    static const QRegularExpression pageNumber(QStringLiteral("\\bpage (\\d+)"));
    QSet<qint64> failing;
    for (const SqlRow& row : SqliteStatement::query(raw, QStringLiteral("PRAGMA cipher_integrity_check"))) {
        const QRegularExpressionMatch match = pageNumber.match(row.text(0));
        if (!match.hasMatch()) return 0;  // a complaint about the file as a whole: nothing is known
        const qint64 page = match.captured(1).toLongLong();
        if (page >= 1 && page <= pages) failing.insert(page);
    }
    return pages - failing.size();
}

}  // namespace

LibrarySetAsideCause DatabaseRecovery::causeOfUnreadable(const QString& path, const QString& key) {
    // Files of earlier builds were keyed with the key as a passphrase; either form may be the one.
    std::vector<SqlCipherKey::Form> forms;
    if (SqlCipherKey::hasRawForm(key)) forms.push_back(SqlCipherKey::Form::Raw);
    forms.push_back(SqlCipherKey::Form::Passphrase);
    for (const SqlCipherKey::Form form : forms) {
        try {
            if (authenticatedPages(path, key, form) > 0) return LibrarySetAsideCause::damaged;
        } catch (const SqliteException&) {
            // The check itself failed: this form tells nothing.
        }
    }
    return LibrarySetAsideCause::wrongKey;
}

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

QCoro::Task<DatabaseRecovery::Opened> DatabaseRecovery::openDbWithRecovery(QString key, QString nodeId,
                                                                           QString path, const Clock& clock) {
    try {
        auto opening = VellisDatabase::open(key, nodeId, path, clock);
        co_return Opened{co_await opening, std::nullopt};
    } catch (const std::exception& error) {
        if (!isUnreadableError(QString::fromUtf8(error.what()))) throw;
    }
    // Every page is authenticated: off the calling thread.
    auto diagnosing = runOnWorker([path, key] { return causeOfUnreadable(path, key); });
    const LibrarySetAsideCause cause = co_await diagnosing;
    setAside(path, clock.nowMs());
    auto reopening = VellisDatabase::open(key, nodeId, path, clock);
    co_return Opened{co_await reopening, cause};
}

}  // namespace vellis
