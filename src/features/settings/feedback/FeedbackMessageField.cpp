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
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { keepWithinLimit(position, added); });
}

// Drops the end of what was just inserted, so that the text already there stays whole.
void FeedbackMessageField::keepWithinLimit(int position, int added) {
    if (_trimming) return;
    const qsizetype excess = toPlainText().size() - maximumLength;
    if (excess <= 0) return;
    const int cut = int(std::min<qsizetype>(excess, added));
    _trimming = true;
    QTextCursor cursor(document());
    cursor.setPosition(position + added - cut);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    _trimming = false;
}

}  // namespace vellis
