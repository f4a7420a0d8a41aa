#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace vellis {

// A row of segments on a soft accent track; the selected one sits on a raised surface pill that
// glides to a newly selected segment. The control never changes its selection by itself: the
// owner answers onChanged by calling setSelected.
class VellisSegmented : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QStringList labels;
        QStringList icons;  // empty, or one icon document per label
        bool showLabels = false;
        int selected = 0;
        std::function<void(int)> onChanged;
        bool enabled = true;
        std::function<void()> onDisabledTap;
    };

    explicit VellisSegmented(Options options, QWidget* parent = nullptr);

    void setSelected(int index);
    int selected() const { return _options.selected; }
    void setControlEnabled(bool enabled);
    bool isControlEnabled() const { return _options.enabled; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Segment rectangles for the current width (for painting and hit tests).
    QList<QRectF> segmentRects() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Segment;
    void tapped(int index);
    double segmentContentWidth(int index) const;
    bool hasIcons() const { return !_options.icons.isEmpty(); }

    Options _options;
    QList<Segment*> _segments;
    QVariantAnimation* _pill;
    double _pillIndex;  // fractional while gliding
};

}  // namespace vellis
