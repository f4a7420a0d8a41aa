#pragma once

#include <QString>

namespace vellis::shelltexts {

inline const QString library = QStringLiteral("Library");
inline const QString search = QStringLiteral("Search");
inline const QString trash = QStringLiteral("Trash");
inline const QString settings = QStringLiteral("Settings");

inline const QString selectACategory = QStringLiteral("Select a category");
inline const QString selectANote = QStringLiteral("Select a note");

inline const QString discardTitle = QStringLiteral("Discard changes?");
inline const QString discardMessage = QStringLiteral("Your unsaved changes to this note will be lost.");
inline const QString discardConfirm = QStringLiteral("Discard");

}  // namespace vellis::shelltexts
