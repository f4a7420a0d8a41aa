#include "features/notes/player/PlayerFormat.h"

#include "core/data/model/DecimalText.h"

#include <cmath>

namespace vellis {

QString playerDurationText(std::chrono::milliseconds duration) {
    const qint64 totalSeconds = std::max<qint64>(0, duration.count()) / 1000;
    const qint64 hours = totalSeconds / 3600;
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg(totalSeconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                          .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + minutesAndSeconds : minutesAndSeconds;
}

QString speedLabel(double speed) {
    return QString::number(speed, 'g', 6) + QChar(0x00D7);
}

std::optional<QString> recordingSizeLabel(std::optional<qint64> bytes) {
    constexpr qint64 kMiB = 1'048'576;
    if (!bytes || *bytes <= 0) return std::nullopt;
    if (*bytes >= kMiB) {
        const double mib = double(*bytes) / kMiB;
        return decimalText(mib, mib < 10 ? 1 : 0) + QStringLiteral(" MB");
    }
    return decimalText(double(*bytes) / 1024, 0) + QStringLiteral(" KB");
}

std::optional<AudioBackupSkipReason> backupSkipReason(const BackupFacts& facts, bool hasBackupId,
                                                      std::optional<qint64> fileBytes) {
    if (!facts.backupOn || !facts.keepSourceAudio || hasBackupId || !fileBytes) return std::nullopt;
    if (*fileBytes > kLargestBackedUpRecording) return AudioBackupSkipReason::fileTooLarge;
    if (facts.overCap) return AudioBackupSkipReason::storageFull;
    return std::nullopt;
}

}  // namespace vellis
