#include "features/notes/EmbeddedEditor.h"

#include "router/ScreenRegistry.h"

namespace vellis {

QWidget* EmbeddedEditorFactory::build(const EmbeddedEditorRequest& request) const {
    if (_build) return _build(request);
    return ScreenRegistry::standInPage(request.noteId ? QStringLiteral("Edit note")
                                                      : QStringLiteral("New note"));
}

}  // namespace vellis
