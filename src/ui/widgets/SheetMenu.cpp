/*
 * Opens an action menu in a modal overlay and runs the chosen entry's action after it closes. The
 * anchor box or pointer position becomes a target rectangle, from which the overlay's placer
 * derives the menu's corner again for each window size. The panel reports an index, the overlay
 * carries it as its result, and the coroutine looks it up in its own copy of the items.
 */
#include "ui/widgets/SheetMenu.h"

#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/SheetMenuPanel.h"
#include "ui/widgets/VellisHost.h"

#include <QWidget>

namespace vellis {

QRectF sheetMenuTarget(const QRectF& anchorBox, std::optional<QPointF> position) {
    if (position) return QRectF(*position, QSizeF(0, 0));
    const double top = anchorBox.bottom() + kSheetMenuGap;
    // An anchor 500 wide at x = 40 gives a target from 60 to 380, so the menu lines up near the
    // anchor's start and not with its far edge.
    if (anchorBox.width() > kSheetMenuWideAnchor)
        return QRectF(anchorBox.left() + kSheetMenuWideInset, top, kSheetMenuWideAnchor, 0);
    return QRectF(anchorBox.left(), top, anchorBox.width(), 0);
}

QPointF sheetMenuOrigin(const QRectF& target, QSizeF menuSize, QSizeF windowSize) {
    const double roomRight = windowSize.width() - target.right();
    const double roomLeft = target.left();
    // For a menu 200 wide in a window of 800, a target from 600 to 700 has 100 free on the right
    // and 600 on the left, so the menu starts at 700 - 200 = 500.
    double left = roomRight > roomLeft ? target.left() : target.right() - menuSize.width();
    double top = target.top();
    // The inner qMax keeps the upper bound from going below 0; a menu larger than the window is
    // pinned to the left or top edge.
    left = qBound(0.0, left, qMax(0.0, windowSize.width() - menuSize.width()));
    top = qBound(0.0, top, qMax(0.0, windowSize.height() - menuSize.height()));
    return {left, top};
}

QCoro::Task<> showSheetMenu(QWidget* anchor, QList<SheetMenuItem> items, std::optional<QPointF> position) {
    return showSheetMenu(anchor, anchor ? anchor->rect() : QRect(), std::move(items), position);
}

QCoro::Task<> showSheetMenu(QWidget* anchor, QRect anchorRect, QList<SheetMenuItem> items,
                            std::optional<QPointF> position) {
    QWidget* window = VellisHost::windowFor(anchor);
    if (!window || items.isEmpty()) co_return;
    QRectF anchorBox;
    if (anchor) anchorBox = QRectF(anchor->mapTo(window, anchorRect.topLeft()), QSizeF(anchorRect.size()));
    const QRectF target = sheetMenuTarget(anchorBox, position);

    auto* overlay = new ModalOverlay(window, Qt::transparent, true);
    auto* panel = new SheetMenuPanel(items, overlay);
    overlay->setContent(panel, [target](QSize windowSize, QWidget* content) {
        auto* menu = static_cast<SheetMenuPanel*>(content);
        const QSize surface = menu->surfaceSize();
        const QPointF origin = sheetMenuOrigin(target, QSizeF(surface), QSizeF(windowSize));
        const int margin = SheetMenuPanel::shadowMargin();
        // The origin is that of the visible surface, so the widget grows by the shadow margin on
        // each side and its shadow may reach past the window.
        return QRect(origin.toPoint(), surface).adjusted(-margin, -margin, margin, margin);
    });
    QObject::connect(panel, &SheetMenuPanel::chosen, overlay,
                     [overlay](int index) { overlay->finish(index); });
    overlay->open();

    const QVariant chosen = co_await overlay->result();
    // The menu is closed before the entry's action runs.
    if (!chosen.isValid()) co_return;
    const int index = chosen.toInt();
    // `items` is a by-value parameter and lives in the coroutine frame, so the actions are still
    // there after the wait.
    if (index >= 0 && index < items.size() && items[index].onTap) items[index].onTap();
}

}  // namespace vellis
