#pragma once

#include "ui/widgets/SheetMenu.h"

#include <QAbstractButton>
#include <QWidget>

namespace vellis {

// One row of the menu: leading icon, label, then the trailing icon or the selection dot.
class SheetMenuEntry : public QAbstractButton {
    Q_OBJECT
public:
    SheetMenuEntry(const SheetMenuItem& item, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SheetMenuItem _item;
};

// The raised surface holding the entries in the given order. The widget extends past the surface
// by the room its shadow needs (shadowMargin()).
class SheetMenuPanel : public QWidget {
    Q_OBJECT
public:
    SheetMenuPanel(const QList<SheetMenuItem>& items, QWidget* parent = nullptr);

    QSize surfaceSize() const;
    static int shadowMargin();
    QList<SheetMenuEntry*> entries() const { return _entries; }

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<SheetMenuEntry*> _entries;
};

}  // namespace vellis
