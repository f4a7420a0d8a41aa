#include "core/sync/crypto/RecoveryKit.h"

#include "base/framework/AtomicFileWriter.h"
#include "core/sync/crypto/CryptoErrors.h"
#include "core/sync/crypto/SecretBytes.h"

#include <QStringList>

namespace vellis {

namespace {

QString calendarDate(const QDateTime& instant) {
    const QDate date = instant.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

}  // namespace

QString buildRecoveryKitText(const QDateTime& createdAt, const QString& email,
                             const QString& recoveryKeyText) {
    const QStringList lines{
        QStringLiteral("VELLIS RECOVERY KIT"),
        QStringLiteral("==================="),
        QString(),
        QStringLiteral("Account:  ") + email,
        QStringLiteral("Created:  ") + calendarDate(createdAt),
        QString(),
        QStringLiteral("Recovery key:"),
        QString(),
        QStringLiteral("  ") + recoveryKeyText,
        QString(),
        QStringLiteral("If you forget your password and are not signed in on"),
        QStringLiteral("any device, this key is the ONLY way to recover your"),
        QStringLiteral("synced notes. Vellis cannot recover it for you."),
        QString(),
        QStringLiteral("Store this file somewhere safe: a password manager,"),
        QStringLiteral("a printed copy, or a secure drive."),
    };
    QString text;
    for (const QString& line : lines) text += line + u'\n';
    return text;
}

void writeRecoveryKitFile(const QString& path, const QString& contents) {
    try {
        AtomicFileWriter file(path);
        // Narrowed before the first byte is written; an existing wider file is replaced by this one.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const SecretBytes bytes = utf8Secret(contents);
        file.write(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        file.commit();
    } catch (const FileWriteError& error) {
        throw CryptoFileError(
            QStringLiteral("Could not write the recovery kit to %1: %2").arg(path, error.reason()));
    }
}

}  // namespace vellis
