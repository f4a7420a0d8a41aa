#pragma once

#include "base/framework/Provider.h"
#include "core/data/model/Notebook.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vellis {

// "Add to notebook": the notebooks in their order; answers the chosen id, or nothing when
// dismissed.
QCoro::Task<std::optional<QString>> showNotebookPicker(QWidget* context, QList<Notebook> notebooks);

// How the add sheet asks for a notebook: the dialog above, scripted in tests.
struct NotebookPickerPrompt {
    std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QList<Notebook> notebooks)> pick =
        showNotebookPicker;
};

inline const Provider<NotebookPickerPrompt> notebookPickerProvider{
    "notebookPicker", [](Ref&) { return std::make_shared<NotebookPickerPrompt>(); }};

}  // namespace vellis
