#pragma once

#include <QString>

#include <array>

namespace vellis::notetexts {

// Short date texts of the note lists. Fixed English abbreviations, never the system locale's.
inline const std::array<QString, 12> kMonthAbbreviations{
    QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
    QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
    QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};

// Monday first, as QDate::dayOfWeek counts (1 = Monday).
inline const std::array<QString, 7> kWeekdayAbbreviations{
    QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
    QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")};

inline const QString kJustNow = QStringLiteral("now");
inline const QString kHoursSuffix = QStringLiteral("h");

// Appended to a preview that was cut.
inline const QString kEllipsis = QStringLiteral("\u2026");

}  // namespace vellis::notetexts
