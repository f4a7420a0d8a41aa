#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace vellis {

class ProviderContainer;

// Asks for a folder and turns its Markdown and text files into a new notebook, reporting only
// through the folder-import banner; then opens the notebook. The walk runs off the UI thread and
// each file is read when its note is made.
QCoro::Task<> importDirectoryAsNotebook(QWidget* context, ProviderContainer& container);

}  // namespace vellis
