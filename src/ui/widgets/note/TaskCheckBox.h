#pragma once

#include <QWidget>

#include <functional>

namespace vellis {

// The box of a task item. It never changes its own state: a tap hands the opposite of the shown
// state to `onToggle`, and the host shows the new state by building the item again. Without
// `onToggle` it is drawn the same and reacts to nothing.
class TaskCheckBox : public QWidget {
    Q_OBJECT
public:
    TaskCheckBox(bool checked, std::function<void(bool checked)> onToggle, QWidget* parent = nullptr);

    bool isChecked() const { return _checked; }
    // The box itself, in the widget's coordinates (the widget also holds the space above it).
    QRectF boxRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool _checked;
    std::function<void(bool)> _onToggle;
    bool _pressed = false;
};

}  // namespace vellis
