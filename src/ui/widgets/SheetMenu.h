#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vellis {

struct SheetMenuItem {
    std::optional<QString> icon;  // icon document (VellisIcons)
    QString label;
    std::function<void()> onTap;
    bool destructive = false;
    bool selected = false;
    std::optional<QString> trailingIcon;
};

// Opens the action menu below `anchor` (or at `position`, a point in window coordinates, for menus
// opened at the pointer). Resolves once the menu has closed and the chosen entry's action, if
// any, has run; closing it any other way runs nothing.
QCoro::Task<> showSheetMenu(QWidget* anchor, QList<SheetMenuItem> items,
                            std::optional<QPointF> position = {});
// The same, anchored to a part of `anchor` (`anchorRect`, in its coordinates): a row of a list.
QCoro::Task<> showSheetMenu(QWidget* anchor, QRect anchorRect, QList<SheetMenuItem> items,
                            std::optional<QPointF> position = {});

// Anchors wider than this get a menu target that starts a little inside them.
inline constexpr double kSheetMenuWideAnchor = 320;
inline constexpr double kSheetMenuWideInset = 20;
inline constexpr double kSheetMenuGap = 4;

// The rectangle the menu is positioned by: below the anchor (no height), or the given point.
QRectF sheetMenuTarget(const QRectF& anchorBox, std::optional<QPointF> position);
// Top-left corner of a menu of `menuSize` for `target` in a window of `windowSize`: its top at the
// target's top; left-aligned with the target when there is more room to the right, else
// right-aligned; then moved only as far as needed to stay inside the window.
QPointF sheetMenuOrigin(const QRectF& target, QSizeF menuSize, QSizeF windowSize);

}  // namespace vellis
