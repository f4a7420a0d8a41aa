#include "features/shell/VellisNavRail.h"

#include "features/settings/kit/SettingsPip.h"
#include "features/shell/LayoutRules.h"
#include "features/shell/ShellTexts.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace vellis {
namespace {

constexpr int kTopGap = 12;
constexpr int kItemSize = 44;
constexpr int kItemMargin = 4;  // above and below each item
constexpr int kIconSize = 22;
constexpr int kPipInset = 6;

struct RailItem {
    const QString& label;
    const QString& (*icon)();
    RailSection section;
};

const RailItem& railItem(int index) {
    static const RailItem items[VellisNavRail::itemCount] = {
        {shelltexts::library, &VellisIcons::book, RailSection::library},
        {shelltexts::search, &VellisIcons::search, RailSection::search},
        {shelltexts::trash, &VellisIcons::trash, RailSection::trash},
        {shelltexts::settings, &VellisIcons::settings, RailSection::settings},
    };
    return items[index];
}

}  // namespace

VellisNavRail::VellisNavRail(QWidget* parent) : QWidget(parent) {
    setFixedWidth(layout::railWidth);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void VellisNavRail::setDestination(const Destination& destination) {
    const int active = static_cast<int>(railSectionOf(destination));
    if (active == _active) return;
    _active = active;
    update();
}

void VellisNavRail::setShowsUpdatePip(bool shows) {
    if (shows == _showsPip) return;
    _showsPip = shows;
    update();
}

Destination VellisNavRail::itemDestination(int index) {
    return railSectionPage(railItem(index).section);
}

QRect VellisNavRail::itemRect(int index) const {
    const int left = (layout::railWidth - kItemSize) / 2;
    const int top = kTopGap + kItemMargin + index * (kItemSize + 2 * kItemMargin);
    return QRect(left, top, kItemSize, kItemSize);
}

QSize VellisNavRail::sizeHint() const {
    return QSize(layout::railWidth, kTopGap + itemCount * (kItemSize + 2 * kItemMargin));
}

int VellisNavRail::itemAt(const QPoint& point) const {
    for (int i = 0; i < itemCount; ++i) {
        if (itemRect(i).contains(point)) return i;
    }
    return -1;
}

void VellisNavRail::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), theme.colors.surface);
    const double ratio = devicePixelRatioF();
    for (int i = 0; i < itemCount; ++i) {
        const QRect box = itemRect(i);
        const bool active = i == _active;
        if (active) {
            QPainterPath path;
            path.addRoundedRect(QRectF(box), theme.space.radius, theme.space.radius);
            painter.fillPath(path, theme.colors.accentSoft);
        }
        const QImage icon = renderVellisIcon(railItem(i).icon(), kIconSize,
                                             active ? theme.colors.accent : theme.colors.muted, ratio);
        const QPointF iconTopLeft = QRectF(box).center() - QPointF(kIconSize / 2.0, kIconSize / 2.0);
        painter.drawImage(QRectF(iconTopLeft, QSizeF(kIconSize, kIconSize)), icon);
        if (railItem(i).section == RailSection::settings && _showsPip) {
            const double radius = SettingsPip::diameter / 2;
            SettingsPip::paint(painter,
                               QPointF(box.right() + 1 - kPipInset - radius, box.top() + kPipInset + radius),
                               theme.colors.accent);
        }
    }
}

void VellisNavRail::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = itemAt(event->position().toPoint());
    if (index >= 0) emit destinationRequested(itemDestination(index));
}

bool VellisNavRail::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = itemAt(help->pos());
        if (index >= 0) {
            QToolTip::showText(help->globalPos(), railItem(index).label, this, itemRect(index));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

}  // namespace vellis
