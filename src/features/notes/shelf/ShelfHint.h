#pragma once

#include <QString>
#include <QWidget>

class QAbstractScrollArea;

namespace vellis {

// The message of an empty list, which is no row of it: shown in the list's viewport where the
// first row would start, as wide as the viewport, in two lines of muted italic text. It takes
// no clicks.
class ShelfHint : public QWidget {
    Q_OBJECT
public:
    // Shown `top` pixels below the top of the list's viewport.
    ShelfHint(QAbstractScrollArea* list, const QString& text, int top);

    const QString& text() const { return _text; }
    void setText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QString _text;
    int _top;
};

}  // namespace vellis
