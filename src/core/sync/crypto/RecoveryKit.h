#pragma once

#include <QDateTime>
#include <QString>

namespace vellis {

inline constexpr char defaultRecoveryKitFileNameBase[] = "vellis-recovery-kit";

// The sixteen lines of the recovery-kit file, each ending in a line feed. The date is the local
// calendar date of createdAt; an account without an e-mail gets an empty account line.
QString buildRecoveryKitText(const QDateTime& createdAt, const QString& email,
                             const QString& recoveryKeyText);

// Writes the kit as UTF-8 to path, replacing any file there, readable by its owner only since it
// holds the key. The old file stays whole until the new one is complete. Throws CryptoFileError.
void writeRecoveryKitFile(const QString& path, const QString& contents);

}  // namespace vellis
