#pragma once

#include "core/data/model/Folder.h"
#include "features/notes/models/RepositoryListModel.h"

namespace vellis {

// A notebook's folders outside the trash, by position: one row each, the name, keyed by folder id.
class FolderListModel final : public RepositoryListModel<Folder> {
public:
    FolderListModel(std::shared_ptr<OpenNoteStore> store, QString notebookId, QObject* parent = nullptr);

    const QString& notebookId() const { return _notebookId; }

private:
    QString keyOf(const Folder& folder) const override { return folder.id; }
    QVariant present(const Folder& folder, int role) const override;

    QString _notebookId;
};

}  // namespace vellis
