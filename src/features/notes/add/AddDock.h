#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace vellis {

// The "+" circle that opens the add sheet, at the foot of a list: a strip fading from clear to
// the page colour that lets every click through to the list. The circle is a sibling laid over
// the strip (a child would let the clicks through too), kept in place by the dock.
class AddDock : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 118;
    static constexpr int kCircle = 56;

    // The list page the dock lies over; the circle lives there too.
    explicit AddDock(QWidget* parent);
    ~AddDock() override;

    // The window's bottom inset below the circle.
    void setBottomInset(int pixels);
    QAbstractButton* button() const { return _button; }

    QSize sizeHint() const override { return {kCircle, kStripHeight + _bottomInset}; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placeButton();

    QPointer<QAbstractButton> _button;
    int _bottomInset = 0;
};

}  // namespace vellis
