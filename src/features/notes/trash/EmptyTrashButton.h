#pragma once

#include <QAbstractButton>

namespace vellis {

// The header's "Empty": a borderless text button in the destructive colour.
class EmptyTrashButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit EmptyTrashButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool _hovered = false;
};

}  // namespace vellis
