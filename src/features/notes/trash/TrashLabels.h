#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vellis {

// The texts the trash shows for its rows and asks before deleting. Pure, so tests fix the time.

// "3d ago", "5h ago", "12m ago" or "just now" (also for a time ahead of now: another device's
// clock); empty without a time.
QString trashAge(std::optional<qint64> trashedAtMs, qint64 nowMs);

// "1 note", "4 notes".
QString trashNoteCount(int count);

enum class TrashItemKind { note, folder, notebook };

struct TrashDeleteQuestion {
    QString title;
    QString message;
    bool operator==(const TrashDeleteQuestion&) const = default;
};

// What the permanent deletion of an item asks; `noteCount` matters for a notebook only.
TrashDeleteQuestion trashDeleteQuestion(TrashItemKind kind, const QString& name, int noteCount = 0);

}  // namespace vellis
