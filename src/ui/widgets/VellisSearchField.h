#pragma once

#include <QWidget>

#include <functional>

namespace vellis {

// Looks like a search box but is a button: a tap anywhere calls onTap (which opens search).
class VellisSearchField : public QWidget {
    Q_OBJECT
public:
    VellisSearchField(const QString& hint, std::function<void()> onTap, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString _hint;
    std::function<void()> _onTap;
};

}  // namespace vellis
