#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vellis {

class ProviderContainer;

// What a list screen's add dock hands to the add sheet.
struct AddDockRequest {
    std::optional<QString> notebookId;  // absent on the library and in "all"
    std::optional<QString> folderId;
    std::function<void()> onNewNotebook;
    std::function<void()> onNewFolder;
};

// The "+" dock at the foot of a list screen, laid over `page` by the page. The one place where
// the list screens meet the add sheet: until the sheet takes a notebook, a folder and the extra
// rows, the dock opens it as the menu bar's New Note does, and the request waits here.
QWidget* makeAddDock(QWidget* page, ProviderContainer& container, AddDockRequest request);

}  // namespace vellis
