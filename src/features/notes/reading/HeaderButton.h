#pragma once

#include <QAbstractButton>

namespace vellis {

// A small borderless button of the reading views: an icon, a label, or both side by side, in
// `accent` (or `muted` for an icon alone), with the press highlight under the pointer.
class HeaderButton : public QAbstractButton {
    Q_OBJECT
public:
    HeaderButton(const QString& icon, const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString _icon;
    bool _hovered = false;
};

}  // namespace vellis
