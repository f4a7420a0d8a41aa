#pragma once

#include <QAbstractButton>

class QPainter;

namespace vellis {

// The base of the small borderless buttons: a pointing cursor, no keyboard focus, a new size and
// look when the theme changes, and the press highlight under the pointer or while held.
class HighlightButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HighlightButton(QWidget* parent = nullptr);

protected:
    // The rounded press highlight over the whole button, when hovered or held down.
    void paintHighlight(QPainter& painter) const;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool _hovered = false;
};

}  // namespace vellis
