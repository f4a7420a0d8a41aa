#pragma once

#include "core/data/model/Folder.h"

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace vellis {

class ProviderContainer;

// The notebook export dialog, that notebook ticked, then the export chosen there.
QCoro::Task<> showNotebookExportSheet(QWidget* context, ProviderContainer& container, QString notebookId);
// The folder export dialog, then the export chosen there.
QCoro::Task<> showFolderExportSheet(QWidget* context, ProviderContainer& container, Folder folder);

}  // namespace vellis
