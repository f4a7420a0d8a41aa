#include "router/PlaceholderPage.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/PageStates.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vellis {

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent) : QWidget(parent), _title(title) {
    setObjectName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EmptyView(title, this));
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

// Pages are opaque: a page covers the one below it.
void PlaceholderPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::of(this).colors.paper);
}

}  // namespace vellis
