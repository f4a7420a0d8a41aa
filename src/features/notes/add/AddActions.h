#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace vellis {

class ProviderContainer;

// What the add sheet's rows start once the sheet has closed, each against the context of the
// screen that opened it.

// The notebook a new note goes to: a given notebook (not "all") as it is; else the only one
// (none when there is none); else the one picked in "Add to notebook". ok is false when the
// person backed out.
struct TargetNotebook {
    std::optional<QString> notebookId;
    bool ok = true;
};
QCoro::Task<TargetNotebook> resolveTargetNotebook(QWidget* context, ProviderContainer& container,
                                                  std::optional<QString> notebookId);

// Write (compose) or Record (capture), in the pane in the wide layout, as a page otherwise.
enum class CreateKind { write, record };
QCoro::Task<> createFromSheet(QWidget* context, ProviderContainer& container, CreateKind kind,
                              std::optional<QString> notebookId, std::optional<QString> folderId);

// Hands a chosen audio or video file to capture; audio over 128 MiB asks first when it would go
// to the cloud.
QCoro::Task<> importMediaFromSheet(QWidget* context, ProviderContainer& container, bool isVideo,
                                   std::optional<QString> notebookId, std::optional<QString> folderId);

// Turns a chosen Markdown or text file (strict UTF-8) into a note and opens it as a page.
QCoro::Task<> importTextFileFromSheet(QWidget* context, ProviderContainer& container,
                                      std::optional<QString> notebookId, std::optional<QString> folderId);

// The largest clip that cloud processing takes.
inline constexpr qint64 kCloudClipLimitBytes = 134'217'728;

}  // namespace vellis
