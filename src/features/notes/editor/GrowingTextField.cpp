#include "features/notes/editor/GrowingTextField.h"

#include <QFontMetricsF>
#include <QTextDocument>

#include <cmath>

namespace vellis {

GrowingTextField::GrowingTextField(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    connect(document(), &QTextDocument::contentsChanged, this, &GrowingTextField::fitHeight);
    fitHeight();
}

void GrowingTextField::fitHeight() {
    document()->setTextWidth(viewport()->width());
    double height = document()->size().height();
    // The hint is as tall as the text that replaces it.
    if (document()->isEmpty() && !placeholderText().isEmpty()) {
        const int lines = int(placeholderText().count(QLatin1Char('\n'))) + 1;
        height = qMax(height, lines * QFontMetricsF(font()).lineSpacing());
    }
    const int fitted = int(std::ceil(height)) + 2 * frameWidth() + 2;
    if (fitted == _height) return;
    _height = fitted;
    setFixedHeight(fitted);
    updateGeometry();
}

QSize GrowingTextField::sizeHint() const {
    return {QTextEdit::sizeHint().width(), _height};
}

void GrowingTextField::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    emit focusChanged(true);
}

void GrowingTextField::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    emit focusChanged(false);
}

void GrowingTextField::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    // A new width rewraps the text.
    fitHeight();
}

}  // namespace vellis
