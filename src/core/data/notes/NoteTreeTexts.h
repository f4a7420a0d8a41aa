#pragma once

#include <QString>

// Names the note store gives notebooks, folders and notes itself.
namespace vellis::notetreetexts {

// The notebook a fresh or reset library starts with.
inline const QString kDefaultNotebookName = QStringLiteral("Notes");

// Appended to the name of a duplicated notebook.
inline const QString kDuplicateSuffix = QStringLiteral(" (duplicate)");

// Appended to a synced notebook that shares its name with a local one when both are kept.
inline const QString kSyncedNotebookSuffix = QStringLiteral(" (Synced)");

// Appended, after a blank, to two notes of the same title that an automatic merge brings together.
inline const QString kSyncedNoteSuffix = QStringLiteral("(Synced)");
inline const QString kLocalNoteSuffix = QStringLiteral("(Local)");

inline const QString kFolderIntoOwnSubtree =
    QStringLiteral("A folder can't be moved into itself or into one of its own sub-folders.");
inline const QString kNotebookIntoItself = QStringLiteral("A notebook can't be moved into itself.");

}  // namespace vellis::notetreetexts
