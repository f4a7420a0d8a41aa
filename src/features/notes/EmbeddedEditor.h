#pragma once

#include "base/framework/Provider.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vellis {

// The note editor embedded in the reading pane: an existing note (noteId) or a new one in the
// given notebook and folder. It reports a save (with the new note's id, when it made one) or a
// cancel.
struct EmbeddedEditorRequest {
    std::optional<QString> noteId;
    std::optional<QString> notebookId;
    std::optional<QString> folderId;
    std::function<void(std::optional<QString> savedNoteId)> onSaved;
    std::function<void()> onCancel;
};

// Builds the embedded editor. Until the editor registers its view, a titled stand-in page shows
// where it will be.
class EmbeddedEditorFactory {
public:
    void provide(std::function<QWidget*(const EmbeddedEditorRequest&)> build) { _build = std::move(build); }
    QWidget* build(const EmbeddedEditorRequest& request) const;

private:
    std::function<QWidget*(const EmbeddedEditorRequest&)> _build;
};

inline const Provider<EmbeddedEditorFactory> embeddedEditorProvider{
    "embeddedEditor", [](Ref&) { return std::make_shared<EmbeddedEditorFactory>(); }};

}  // namespace vellis
