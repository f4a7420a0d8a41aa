#include "core/data/notes/NoteDisplayTime.h"

#include "core/data/notes/NoteStoreTexts.h"

namespace vellis {

namespace {

constexpr qint64 kHourMs = 3'600'000;
constexpr qint64 kDayMs = 24 * kHourMs;

}  // namespace

QString noteDateLabel(const QDateTime& created) {
    const QDate date = created.date();
    return notetexts::kMonthAbbreviations.at(size_t(date.month() - 1)) + QLatin1Char(' ') +
           QString::number(date.day());
}

QString noteListTime(const QDateTime& created, const QDateTime& now) {
    const qint64 elapsedMs = now.toMSecsSinceEpoch() - created.toMSecsSinceEpoch();
    // C++ division truncates toward zero, as the whole-day and whole-hour counts require.
    const qint64 wholeDays = elapsedMs / kDayMs;
    if (wholeDays == 0 && created.date().day() == now.date().day()) {
        const qint64 wholeHours = elapsedMs / kHourMs;
        return wholeHours > 0 ? QString::number(wholeHours) + notetexts::kHoursSuffix : notetexts::kJustNow;
    }
    if (wholeDays >= 7) return noteDateLabel(created);
    return notetexts::kWeekdayAbbreviations.at(size_t(created.date().dayOfWeek() - 1));
}

}  // namespace vellis
