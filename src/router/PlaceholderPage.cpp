#include "router/PlaceholderPage.h"

#include "core/theme/Theme.h"

#include <QPainter>

namespace vellis {

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent) : QWidget(parent), _title(title) {
    setObjectName(title);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void PlaceholderPage::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), theme.colors.paper);
    painter.setFont(theme.type.body.asItalic().font(Theme::instance().textScale()));
    painter.setPen(theme.colors.muted);
    painter.drawText(rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap, _title);
}

}  // namespace vellis
