#pragma once

#include "core/data/model/NoteSort.h"
#include "features/notes/models/NoteRowsModel.h"

namespace vellis {

// A notebook's notes in the chosen sort, or with the notebook id "all" every visible note, read a
// page at a time as the view scrolls, so the first screen of a large library costs what a small
// one's does.
class NoteListModel final : public NoteRowsModel {
public:
    static inline const QString allNotes = QStringLiteral("all");
    // A few screens of rows: the view asks for more only every few screens of scrolling, and a
    // page read from the sort's index takes far less than a frame.
    static constexpr int defaultPageSize = 200;

    NoteListModel(std::shared_ptr<OpenNoteStore> store, QString notebookId, NoteSortOrder sort = {},
                  QObject* parent = nullptr, int pageSize = defaultPageSize);

    const QString& notebookId() const { return _notebookId; }
    const NoteSortOrder& sortOrder() const { return _sort; }
    // Reads the notes again in the new order; the selected note stays selected.
    void setSortOrder(NoteSortOrder sort);

private:
    void load();

    QString _notebookId;
    NoteSortOrder _sort;
    int _pageSize;
};

}  // namespace vellis
