#pragma once

#include <QWidget>

#include <functional>

namespace vellis {

// A plain area that runs an action when clicked: the mini bar's title and time.
class ExpandArea : public QWidget {
    Q_OBJECT
public:
    ExpandArea(std::function<void()> onClick, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> _onClick;
    bool _pressed = false;
};

}  // namespace vellis
