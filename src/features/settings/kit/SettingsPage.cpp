#include "features/settings/kit/SettingsPage.h"

#include "core/framework/ProviderContainer.h"
#include "features/notes/NoteScreens.h"
#include "features/settings/kit/SettingsHeader.h"
#include "features/shell/SelectionState.h"
#include "router/AppRouterProvider.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/TopScrollFade.h"

#include <QPainter>
#include <QScrollArea>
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

TopScrollFade* settingsScrollBody(QScrollArea* scroll, QWidget* content, QWidget* parent) {
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    auto* fade = new TopScrollFade(Theme::of(parent).colors.paper, scroll, parent);
    QObject::connect(&Theme::instance(), &Theme::changed, fade,
                     [fade] { fade->setColor(Theme::of(fade).colors.paper); });
    return fade;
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

    auto* frame = new QWidget(this);
    frame->setMaximumWidth(maximumColumnWidth);
    auto* stack = new QVBoxLayout(frame);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(_header);
    stack->addWidget(_fade, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(frame, 1);
    layout->addStretch(0);
    layout->setAlignment(frame, Qt::AlignLeft);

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
