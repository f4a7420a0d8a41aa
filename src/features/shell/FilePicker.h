#pragma once

#include "base/framework/Provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vellis {

// The kinds of file an open dialog offers, as one named group.
struct FileTypeGroup {
    QString label;
    QStringList mimeTypes;
    QStringList extensions;  // without the dot
};

// How the app asks the person for a file: the system's dialogs by default, scripted in tests.
// Each answers nothing when the dialog is cancelled and throws when the dialog fails.
struct FilePicker {
    // A path to write to, proposing suggestedFileName; nothing when the dialog is cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString suggestedFileName)>
        pickSavePath;
    // An existing file of the group's kinds.
    std::function<QCoro::Task<std::optional<QString>>(QWidget* context, FileTypeGroup types)> pickOpenFile;
    // An existing folder.
    std::function<QCoro::Task<std::optional<QString>>(QWidget* context)> pickFolder;
};

std::shared_ptr<FilePicker> systemFilePicker();

inline const Provider<FilePicker> filePickerProvider{"filePicker", [](Ref&) { return systemFilePicker(); }};

}  // namespace vellis
