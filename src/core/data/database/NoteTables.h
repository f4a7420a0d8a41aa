#pragma once

#include <QString>
#include <QStringList>

// The names of the note database's tables, as announcements carry them.
namespace vellis::notetables {

inline const QString notebooks = QStringLiteral("notebooks");
inline const QString folders = QStringLiteral("folders");
inline const QString notes = QStringLiteral("notes");
inline const QString noteBlocks = QStringLiteral("note_blocks");
inline const QString noteVersions = QStringLiteral("note_versions");
// The full-text index: outside replication, written in the same transaction as its note.
inline const QString notesFts = QStringLiteral("notes_fts");

inline QStringList all() {
    return {notebooks, folders, notes, noteBlocks, noteVersions, notesFts};
}

}  // namespace vellis::notetables
