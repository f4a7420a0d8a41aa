#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace vellis {

// Which rail item a location belongs to: 0 library (with its notebooks and folders), 1 search,
// 2 trash, 3 settings.
int activeRailIndex(const QString& location);

// The navigation rail of the wide layout: four square items that go to the top-level pages.
class VellisNavRail : public QWidget {
    Q_OBJECT

public:
    static constexpr int itemCount = 4;

    explicit VellisNavRail(QWidget* parent = nullptr);

    void setLocation(const QString& location);
    int activeIndex() const { return _active; }
    // Marks the Settings item while the update nudge asks for attention.
    void setShowsUpdatePip(bool shows);
    bool showsUpdatePip() const { return _showsPip; }
    // The tap target of one item, in rail coordinates.
    QRect itemRect(int index) const;
    static QString itemLocation(int index);

    QSize sizeHint() const override;

signals:
    void locationRequested(const QString& location);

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
