#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

namespace vellis {

// Renders an icon document into a size x size square (in logical pixels, at the given device
// pixel ratio) and recolours every painted pixel with `color`, whatever colours the document
// names. An unreadable document gives a transparent image.
QImage renderVellisIcon(const QString& svg, double size, const QColor& color, double devicePixelRatio = 1.0);

// Paints one icon in one colour.
class VellisIcon : public QWidget {
    Q_OBJECT
public:
    VellisIcon(const QString& icon, double size, const QColor& color, QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    void setColor(const QColor& color);
    const QString& icon() const { return _icon; }
    QColor color() const { return _color; }
    double iconSize() const { return _size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _icon;
    double _size;
    QColor _color;
};

}  // namespace vellis
