#include "features/settings/kit/PromptField.h"

#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace vellis {
namespace {

constexpr int kBorder = 1;

QString cssColor(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

}  // namespace

PromptField::PromptField(const QString& text, QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setPlainText(text);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, &PromptField::fitHeight);
    connect(&Theme::instance(), &Theme::changed, this, &PromptField::restyle);
    restyle();
}

void PromptField::restyle() {
    const VellisTheme theme = Theme::of(this);
    const int padding = int(theme.space.md);
    setFont(theme.type.ui.font(Theme::instance().textScale()));
    setStyleSheet(QStringLiteral("QTextEdit { background: %1; color: %2; border: %3px solid %4;"
                                 " border-radius: %5px; padding: %6px; selection-background-color: %7; }"
                                 // A field that takes no input while its page is busy reads as such.
                                 "QTextEdit:disabled { color: %8; }")
                      .arg(cssColor(theme.colors.surface), cssColor(theme.colors.ink))
                      .arg(kBorder)
                      .arg(cssColor(theme.colors.hairline))
                      .arg(theme.space.radius)
                      .arg(padding)
                      .arg(cssColor(theme.colors.accentSoft), cssColor(theme.colors.muted)));
    fitHeight();
}

void PromptField::setMinimumLines(int lines) {
    _minimumLines = lines;
    updateGeometry();
    fitHeight();
}

QSize PromptField::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    const QMargins frame = contentsMargins();
    const double lines = metrics.lineSpacing() * _minimumLines + 2 * document()->documentMargin();
    return {100, static_cast<int>(std::ceil(lines)) + frame.top() + frame.bottom()};
}

QSize PromptField::sizeHint() const {
    const QMargins frame = contentsMargins();
    const int content =
        static_cast<int>(std::ceil(document()->size().height())) + frame.top() + frame.bottom();
    return {QTextEdit::sizeHint().width(), std::max(content, minimumSizeHint().height())};
}

void PromptField::fitHeight() {
    document()->setTextWidth(viewport()->width());
    const int height = sizeHint().height();
    if (height != this->height()) setFixedHeight(height);
    verticalScrollBar()->setValue(0);
}

void PromptField::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    fitHeight();
}

}  // namespace vellis
