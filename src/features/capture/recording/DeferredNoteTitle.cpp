#include "features/capture/recording/DeferredNoteTitle.h"

#include "core/pipeline/audio/AudioTexts.h"

#include <array>

namespace vellis {

QString deferredNoteTitle(const QDateTime& localTime) {
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return audio_texts::voiceNoteTitle() + QStringLiteral(" · ") +
           QLatin1String(kMonths.at(date.month() - 1)) + QLatin1Char(' ') + QString::number(date.day()) +
           QStringLiteral(", ") + QString::number(hour) + QLatin1Char(':') +
           QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0')) +
           (time.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

}  // namespace vellis
