#pragma once

#include "core/framework/Provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vellis {

// How the app asks the person for a file: the system's dialogs by default, scripted in tests.
struct FilePicker {
    // A path to write to, proposing suggestedFileName; nothing when the dialog is cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString suggestedFileName)>
        pickSavePath;
};

std::shared_ptr<FilePicker> systemFilePicker();

inline const Provider<FilePicker> filePickerProvider{"filePicker", [](Ref&) { return systemFilePicker(); }};

}  // namespace vellis
