#pragma once

#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NotebookRepository.h"
#include "core/text/FolderImportRun.h"

namespace vellis {

// The note store as a folder import's destination.
class RepositoryImportStore final : public FolderImportStore {
public:
    RepositoryImportStore(NoteRepository& notes, NotebookRepository& notebooks)
        : _notes(notes), _notebooks(notebooks) {}

    QCoro::Task<QString> createImportedNote(ImportedNote note) override {
        return _notes.createImportedNote(std::move(note));
    }
    QCoro::Task<QString> createNotebook(QString name) override {
        return _notebooks.createNotebook(std::move(name));
    }
    QCoro::Task<QString> createFolder(QString notebookId, QString name,
                                      std::optional<QString> parentId) override {
        return _notebooks.createFolder(std::move(notebookId), std::move(name), std::move(parentId));
    }
    QCoro::Task<double> nextNotePosition() override { return _notes.nextNotePosition(); }

private:
    NoteRepository& _notes;
    NotebookRepository& _notebooks;
};

}  // namespace vellis
