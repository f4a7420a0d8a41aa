#pragma once

#include "core/data/model/NoteSort.h"
#include "features/notes/models/NoteRowsModel.h"

namespace vellis {

// A notebook's notes in the chosen sort, or with the notebook id "all" every visible note.
class NoteListModel final : public NoteRowsModel {
public:
    static inline const QString allNotes = QStringLiteral("all");

    NoteListModel(std::shared_ptr<OpenNoteStore> store, QString notebookId, NoteSortOrder sort = {},
                  QObject* parent = nullptr);

    const QString& notebookId() const { return _notebookId; }
    const NoteSortOrder& sortOrder() const { return _sort; }
    // Reads the notes again in the new order; the selected note stays selected.
    void setSortOrder(NoteSortOrder sort);

private:
    void load();

    QString _notebookId;
    NoteSortOrder _sort;
};

}  // namespace vellis
