/*
 * Fixed display strings, kept as inline constants that the including files share.
 */
#pragma once

#include <QString>

namespace vellis::notetexts {

inline const QString kSummaryHeader = QStringLiteral("SUMMARY");
inline const QString kCopy = QStringLiteral("Copy");
inline const QString kSummaryMarker = QStringLiteral("—");

}  // namespace vellis::notetexts
