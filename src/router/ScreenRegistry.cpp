#include "router/ScreenRegistry.h"

#include "router/PlaceholderPage.h"

namespace vellis {

QWidget* ScreenRegistry::build(const Screen& screen) const {
    if (const auto& builder = _builders[screen.index()]) return builder(screen);
    return new PlaceholderPage(screenTitle(screen));
}

QWidget* ScreenRegistry::buildEditor(const EmbeddedEditorRequest& request) const {
    if (_editor) return _editor(request);
    return new PlaceholderPage(request.noteId ? QStringLiteral("Edit note") : QStringLiteral("New note"));
}

}  // namespace vellis
