#pragma once

#include "features/shell/RailSection.h"

#include <QWidget>

namespace vellis {

// The navigation rail of the wide layout: four square items, one per section, that go to the
// top-level pages. The item of the current page's section is active.
class VellisNavRail : public QWidget {
    Q_OBJECT

public:
    static constexpr int itemCount = 4;

    explicit VellisNavRail(QWidget* parent = nullptr);

    void setDestination(const Destination& destination);
    int activeIndex() const { return _active; }
    // Marks the Settings item while the update nudge asks for attention.
    void setShowsUpdatePip(bool shows);
    bool showsUpdatePip() const { return _showsPip; }
    // The tap target of one item, in rail coordinates.
    QRect itemRect(int index) const;
    static Destination itemDestination(int index);

    QSize sizeHint() const override;

signals:
    void destinationRequested(const vellis::Destination& destination);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int itemAt(const QPoint& point) const;

    int _active = 0;
    bool _showsPip = false;
};

}  // namespace vellis
