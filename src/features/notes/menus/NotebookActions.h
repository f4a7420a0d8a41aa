#pragma once

#include "core/data/model/Folder.h"
#include "core/data/model/Notebook.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace vellis {

class ProviderContainer;

// What the notebook and folder menus do. Like the note actions, they write through the repository
// and hold the container for anything that may outlive the calling view.

QCoro::Task<> renameNotebook(QWidget* context, ProviderContainer& container, Notebook notebook);
// A copy named "<name> (duplicate)" with its folders and notes; with showSuccess a toast says so.
QCoro::Task<> duplicateNotebook(ProviderContainer& container, Notebook notebook, bool showSuccess = false);
// Asks first, then moves the notebook to the Trash with an "Undo". Refuses the only notebook.
// True when the notebook went to the Trash.
QCoro::Task<bool> deleteNotebook(QWidget* context, ProviderContainer& container, Notebook notebook);
// The add sheet's "New notebook".
QCoro::Task<> createNotebook(QWidget* context, ProviderContainer& container);

QCoro::Task<> renameFolder(QWidget* context, ProviderContainer& container, Folder folder);
// Asks first, then moves the folder with everything below it to the Trash; no undo. True when it
// went.
QCoro::Task<bool> deleteFolder(QWidget* context, ProviderContainer& container, Folder folder);
// The add sheet's "New folder": in the notebook, below the parent (none: the top level).
QCoro::Task<> createFolder(QWidget* context, ProviderContainer& container, QString notebookId,
                           std::optional<QString> parentFolderId);

// "Settings" from a list: the hub replaces the list pane in the wide layout, or is pushed.
void openSettingsFromList(QWidget* context, ProviderContainer& container);

}  // namespace vellis
