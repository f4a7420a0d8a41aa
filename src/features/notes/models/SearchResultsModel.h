#pragma once

#include "features/notes/models/NoteRowsModel.h"

namespace vellis {

// The notes that match a search query, best match first. A blank query matches nothing and reads
// nothing.
class SearchResultsModel final : public NoteRowsModel {
public:
    explicit SearchResultsModel(std::shared_ptr<OpenNoteStore> store, QString query = {},
                                QObject* parent = nullptr);

    const QString& query() const { return _query; }
    void setQuery(QString query);

private:
    void load();

    QString _query;
};

}  // namespace vellis
