#pragma once

#include <QStringList>
#include <QWidget>

class QVariantAnimation;
class QVBoxLayout;

namespace vellis {

// The collapsible box of a note's summary points. It starts expanded; a tap on the header flips
// it, the height changing over the standard duration from the top edge. New points keep the state.
class SummaryCard : public QWidget {
    Q_OBJECT
public:
    explicit SummaryCard(const QStringList& points, QWidget* parent = nullptr);

    void setPoints(const QStringList& points);
    const QStringList& points() const { return _points; }
    bool isExpanded() const { return _expanded; }
    // The header, whose tap flips the card, in the card's coordinates.
    QRect headerRect() const;
    // The texts of the point rows now built, in order.
    QStringList shownPoints() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void toggle();
    void rebuildRows();
    void applyTheme();
    void placeBody();
    double headerHeight() const;
    int bodyHeightFor(int cardWidth) const;

    QStringList _points;
    bool _expanded = true;
    double _reveal = 1;  // 0 collapsed, 1 expanded
    bool _headerPressed = false;
    QWidget* _clip;
    QWidget* _body;
    QVBoxLayout* _rows;
    QVariantAnimation* _animation;
};

}  // namespace vellis
