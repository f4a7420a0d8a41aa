#include "features/settings/feedback/FeedbackMessageField.h"

#include "features/settings/SettingsTexts.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace vellis {

FeedbackMessageField::FeedbackMessageField(QWidget* parent) : PromptField(QString(), parent) {
    setObjectName(QStringLiteral("feedback-message"));
    setPlaceholderText(settingstexts::messageHint);
    setMinimumLines(minimumLines);
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        _changedAt = position;
        _added = added;
    });
    connect(this, &QTextEdit::textChanged, this, &FeedbackMessageField::keepWithinLimit);
}

// Drops the end of what was just inserted, so that the text already there stays whole; a text
// set whole loses its end.
void FeedbackMessageField::keepWithinLimit() {
    if (_trimming) return;
    const int length = int(toPlainText().size());
    const int excess = length - maximumLength;
    if (excess <= 0) return;
    int end = std::min(_changedAt + _added, length);
    if (end - excess < 0 || _added < excess) end = length;
    _trimming = true;
    QTextCursor cursor(document());
    cursor.setPosition(end - excess);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    _trimming = false;
}

}  // namespace vellis
