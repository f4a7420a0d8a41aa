#pragma once

#include "core/data/notes/NoteRepository.h"
#include "core/text/FolderImportRun.h"

namespace vellis {

// The note repository as a folder import's destination.
class RepositoryImportStore final : public FolderImportStore {
public:
    explicit RepositoryImportStore(NoteRepository& repository) : _repository(repository) {}

    QCoro::Task<QString> createImportedNote(ImportedNote note) override {
        return _repository.createImportedNote(std::move(note));
    }
    QCoro::Task<QString> createNotebook(QString name) override {
        return _repository.createNotebook(std::move(name));
    }
    QCoro::Task<QString> createFolder(QString notebookId, QString name,
                                      std::optional<QString> parentId) override {
        return _repository.createFolder(std::move(notebookId), std::move(name), std::move(parentId));
    }
    QCoro::Task<double> nextNotePosition() override { return _repository.nextNotePosition(); }

private:
    NoteRepository& _repository;
};

}  // namespace vellis
