#include "features/settings/kit/SettingsPage.h"

#include "base/framework/ProviderContainer.h"
#include "features/notes/NoteScreens.h"
#include "features/settings/kit/SettingsHeader.h"
#include "features/shell/SelectionState.h"
#include "router/AppRouterProvider.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/TopScrollFade.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vellis {

void leaveSettingsPage(ProviderContainer& container, bool inPane) {
    if (inPane) {
        container.read(settingsPaneProvider)->pop();
        return;
    }
    const auto router = container.read(appRouterProvider);
    if (router->canPop()) {
        router->pop();
    } else {
        router->go(LibraryScreenArgs{});
    }
}

namespace {

QString cssColor(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// A thin bar in the hairline colour instead of the platform's, so that it sits quietly on the page.
void styleScrollBar(QScrollBar* bar) {
    const VellisColors palette = Theme::of(bar).colors;
    bar->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 4px;"
                       " min-height: 32px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {"
                       " background: transparent; }")
            .arg(cssColor(palette.hairline)));
}

}  // namespace

TopScrollFade* settingsScrollBody(QScrollArea* scroll, QWidget* content, QWidget* parent) {
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    auto* fade = new TopScrollFade(Theme::of(parent).colors.paper, scroll, parent);
    styleScrollBar(scroll->verticalScrollBar());
    QObject::connect(&Theme::instance(), &Theme::changed, fade, [fade, scroll] {
        fade->setColor(Theme::of(fade).colors.paper);
        styleScrollBar(scroll->verticalScrollBar());
    });
    return fade;
}

void layOutSettingsColumn(QWidget* page, QWidget* header, QWidget* body) {
    auto* frame = new QWidget(page);
    frame->setMaximumWidth(SettingsPage::maximumColumnWidth);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* stack = new QVBoxLayout(frame);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(header);
    stack->addWidget(body, 1);

    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The frame takes the width up to its maximum; the rest stays empty at the right.
    layout->addWidget(frame, 1);
    layout->addStretch(0);
}

SettingsPage::SettingsPage(ProviderContainer& container, const QString& title, bool inPane, QWidget* parent)
    : QWidget(parent), _container(container), _inPane(inPane) {
    ProviderContainer* owner = &container;
    _header = new SettingsHeader(title, [owner, inPane] { leaveSettingsPage(*owner, inPane); });

    _column = new QWidget();
    _rows = new QVBoxLayout(_column);
    const int bottom = int(VellisSpacing::standard().xl);
    _rows->setContentsMargins(0, 0, 0, bottom);
    _rows->setSpacing(0);
    _rows->addStretch(1);
    _scroll = new QScrollArea();
    _fade = settingsScrollBody(_scroll, _column, this);
    layOutSettingsColumn(this, _header, _fade);

    if (!inPane) (new GrainOverlay(this))->raise();
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void SettingsPage::addRow(QWidget* row) {
    row->setParent(_column);
    _rows->insertWidget(_rows->count() - 1, row);
}

void SettingsPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::of(this).colors.paper);
}

}  // namespace vellis
