/*
 * Holds the kit's fixed texts as inline variables, so all including sources share one object each.
 */
#pragma once

#include <QString>

namespace vellis::kittexts {

inline const QString cancel = QStringLiteral("Cancel");
inline const QString save = QStringLiteral("Save");
inline const QString ok = QStringLiteral("OK");
inline const QString somethingWentWrong = QStringLiteral("Something went wrong.\n");

}  // namespace vellis::kittexts
