#pragma once

#include "core/data/model/Folder.h"
#include "core/data/model/Note.h"
#include "core/data/model/Notebook.h"
#include "ui/widgets/SheetMenu.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointF>

#include <functional>
#include <optional>

class QWidget;

namespace vellis {

class ProviderContainer;

// The menus the list screens open on a note, a folder or a notebook, anchored to a control or at
// the pointer. Each entry's action runs after the menu has closed, against `context` (the screen
// that opened it), and stops when that screen has gone before a dialog would open.

// Note row: refused with a toast while capture is still writing the note.
QList<SheetMenuItem> noteMenuItems(QWidget* context, ProviderContainer& container, const Note& note);
QCoro::Task<> showNoteMenu(QWidget* anchor, ProviderContainer& container, Note note,
                           std::optional<QPointF> position = std::nullopt);

// Folder row, or the folder a screen shows. `leaveOwnView` runs when the folder left that screen's
// place (moved or trashed) and the screen is still there; leave it empty for a row.
QList<SheetMenuItem> folderMenuItems(QWidget* context, ProviderContainer& container, const Folder& folder,
                                     std::function<void()> leaveOwnView = {});
QCoro::Task<> showFolderMenu(QWidget* anchor, ProviderContainer& container, Folder folder,
                             std::function<void()> leaveOwnView = {},
                             std::optional<QPointF> position = std::nullopt);

// Where a notebook menu opens: the library's row (no "Settings", duplicates silently) or the
// notebook's own screen, which `leaveOwnView` leaves when the notebook moved or went to the Trash.
enum class NotebookMenuPlace { libraryRow, ownScreen };
QList<SheetMenuItem> notebookMenuItems(QWidget* context, ProviderContainer& container,
                                       const Notebook& notebook, NotebookMenuPlace place,
                                       std::function<void()> leaveOwnView = {});
QCoro::Task<> showNotebookMenu(QWidget* anchor, ProviderContainer& container, Notebook notebook,
                               NotebookMenuPlace place, std::function<void()> leaveOwnView = {},
                               std::optional<QPointF> position = std::nullopt);

// The header menus of a notebook screen: they read the live notebooks or folders first and open
// nothing when the screen, the button or the item is gone by then.
QCoro::Task<> openNotebookScreenMenu(QWidget* anchor, ProviderContainer& container, QString notebookId,
                                     std::function<void()> leaveOwnView);
QCoro::Task<> openCurrentFolderMenu(QWidget* anchor, ProviderContainer& container, QString notebookId,
                                    QString folderId, std::function<void()> leaveOwnView);

}  // namespace vellis
