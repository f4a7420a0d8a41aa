#pragma once

#include "core/data/model/Folder.h"
#include "core/data/model/Note.h"
#include "core/data/model/Notebook.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace vellis {

class ProviderContainer;

// The destination picker of the three moves. Each answers true after the move was made and its
// toast shown; a dismissed picker answers nothing (the note) or false. A failing move leaves the
// picker open and reaches the handler of uncaught errors.
QCoro::Task<std::optional<bool>> showMoveSheet(QWidget* context, ProviderContainer& container, Note note);
// The notebook becomes a folder of another notebook.
QCoro::Task<bool> showNotebookMoveSheet(QWidget* context, ProviderContainer& container, Notebook notebook);
// The folder with everything below it moves elsewhere, or becomes a notebook of its own.
QCoro::Task<bool> showFolderMoveSheet(QWidget* context, ProviderContainer& container, Folder folder);

}  // namespace vellis
