#pragma once

#include "core/data/model/NoteBlock.h"
#include "core/data/model/NoteStyle.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace vellis {

// What an imported Markdown text becomes: the arguments of the note to create.
struct ImportedNote {
    QString notebookId;
    std::optional<QString> folderId;
    QString title;
    NoteStyle style = NoteStyle::prose;
    QList<NoteBlock> blocks;
    std::optional<double> position;  // none: the next note position
};

// Where imported notes are written; the note repository provides it.
class ImportedNoteWriter {
public:
    virtual ~ImportedNoteWriter() = default;
    // Creates the note and answers its id.
    virtual QCoro::Task<QString> createImportedNote(ImportedNote note) = 0;
};

// Reads the text as a note. A text with no "# " line at all (code included) takes the fallback
// title, usually the file name, when that is not blank.
ImportedNote markdownImportNote(const QString& notebookId, const QString& text,
                                const std::optional<QString>& folderId, const QString& fallbackTitle = {},
                                std::optional<double> position = std::nullopt);

// Creates a note from a Markdown text and answers its id. The writer must outlive the task.
QCoro::Task<QString> importMarkdown(ImportedNoteWriter& writer, QString notebookId, QString text,
                                    std::optional<QString> folderId, QString fallbackTitle = {},
                                    std::optional<double> position = std::nullopt);

}  // namespace vellis
