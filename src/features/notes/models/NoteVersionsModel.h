#pragma once

#include "core/data/model/NoteVersion.h"
#include "features/notes/models/RepositoryListModel.h"

namespace vellis {

// A note's saved versions, newest first: one row each, the version's title, keyed by version id.
class NoteVersionsModel final : public RepositoryListModel<NoteVersion> {
public:
    NoteVersionsModel(std::shared_ptr<OpenNoteStore> store, QString noteId, QObject* parent = nullptr);

    const QString& noteId() const { return _noteId; }

private:
    QString keyOf(const NoteVersion& version) const override { return version.id; }
    QVariant present(const NoteVersion& version, int role) const override;

    QString _noteId;
};

}  // namespace vellis
