#include "features/notes/notebook/LevelShelfRows.h"

#include "features/notes/notebook/NotebookTexts.h"
#include "features/notes/shelf/ListBottomSpace.h"
#include "ui/theme/VellisIcons.h"

namespace vellis {

namespace {

ShelfRow shelfRowOf(const LevelRow& row, bool manual) {
    ShelfRow shelf;
    shelf.key = row.key();
    switch (row.kind) {
        case LevelRow::Kind::folder:
            shelf.kind = ShelfRow::Kind::entry;
            shelf.icon = VellisIcons::folder();
            shelf.label = row.folder.name;
            shelf.count = QString::number(row.count);
            break;
        case LevelRow::Kind::note:
            shelf.kind = ShelfRow::Kind::note;
            shelf.card =
                NoteCardContent{row.note.title, row.note.preview, row.note.listTime, row.note.pinned};
            shelf.draggable = manual;
            break;
        case LevelRow::Kind::emptyHint:
            shelf.kind = ShelfRow::Kind::emptyHint;
            shelf.label = QString::fromUtf8(notebooktexts::emptyHint);
            break;
    }
    return shelf;
}

ShelfRow spacer(const QString& key, int height) {
    ShelfRow row;
    row.key = key;
    row.height = height;
    return row;
}

}  // namespace

QList<ShelfRow> levelShelfRows(const QList<LevelRow>& rows, bool manual, int bottomRoom) {
    QList<ShelfRow> shelf;
    shelf.reserve(rows.size() + 2);
    shelf << spacer(QStringLiteral("top"), kListTopRoom);
    for (const LevelRow& row : rows) shelf << shelfRowOf(row, manual);
    shelf << spacer(QStringLiteral("bottom"), bottomRoom);
    return shelf;
}

}  // namespace vellis
