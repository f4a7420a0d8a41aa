#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace vellis {

// The raised bar that stands in for the add dock while a list is reordered by hand: "Cancel" at
// the left, "Sort" with its icon in the middle (its button is the anchor of the preset menu) and
// "Done" at the right.
class ManualEditBar : public QWidget {
    Q_OBJECT
public:
    ManualEditBar(std::function<void()> onCancel, std::function<void(QWidget* anchor)> onSort,
                  std::function<void()> onDone, QWidget* parent = nullptr);

    QAbstractButton* cancelButton() const { return _cancel; }
    QAbstractButton* sortButton() const { return _sort; }
    QAbstractButton* doneButton() const { return _done; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* _cancel;
    QAbstractButton* _sort;
    QAbstractButton* _done;
};

}  // namespace vellis
