#include "features/notes/editor/UnsavedEditsQuestion.h"

#include "features/notes/editor/VellisEditor.h"
#include "features/shell/ShellTexts.h"

#include <QPointer>
#include <QWidget>

namespace vellis {

bool hasUnsavedEdits(const QWidget* window) {
    if (!window) return false;
    for (const VellisEditor* editor : window->findChildren<VellisEditor*>())
        if (editor->isDirty()) return true;
    return false;
}

CloseQuestionSource unsavedEditsQuestion(QWidget* window) {
    return [window = QPointer<QWidget>(window)]() -> std::optional<CloseQuestion> {
        if (!hasUnsavedEdits(window)) return std::nullopt;
        return CloseQuestion{shelltexts::discardTitle, shelltexts::discardMessage,
                             shelltexts::discardConfirm};
    };
}

}  // namespace vellis
