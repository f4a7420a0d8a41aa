#include "features/notes/reading/FadingRule.h"

#include "ui/theme/Theme.h"

#include <QLinearGradient>
#include <QPainter>

namespace vellis {

FadingRule::FadingRule(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void FadingRule::paintEvent(QPaintEvent*) {
    const QColor hairline = Theme::of(this).colors.hairline;
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, hairline);
    gradient.setColorAt(1, withAlpha(hairline, 0));
    QPainter(this).fillRect(rect(), gradient);
}

}  // namespace vellis
