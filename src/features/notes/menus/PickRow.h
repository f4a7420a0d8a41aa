#pragma once

#include <QAbstractButton>

class QHBoxLayout;

namespace vellis {

// A full-width row of the move and export dialogs that reacts to a tap as a whole: the views in
// its layout only show; the row paints the press highlight under the pointer.
class PickRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit PickRow(QWidget* parent = nullptr);

    QHBoxLayout* row() const { return _row; }
    // Adds a view that shows only; clicks on it reach the row.
    void addView(QWidget* view, int stretch = 0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QHBoxLayout* _row;
    bool _hovered = false;
};

}  // namespace vellis
