#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

class QPainter;

namespace vellis {

// The small glowing accent dot that marks an available update (and a selected settings row).
// Everything that shows it paints it through paint(), so that the marks look the same everywhere.
class SettingsPip : public QWidget {
    Q_OBJECT
public:
    static constexpr double diameter = 7;
    // How far the glow reaches beyond the dot.
    static constexpr double glow = 4;

    explicit SettingsPip(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    static void paint(QPainter& painter, const QPointF& center, const QColor& accent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vellis
