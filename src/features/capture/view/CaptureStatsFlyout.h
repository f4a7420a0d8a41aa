#pragma once

#include "base/framework/TimerFactory.h"
#include "core/data/model/CaptureStats.h"

#include <QAbstractButton>

#include <QCoro/QCoroTask>

#include <memory>

namespace vellis {

// The flyout's one action: a click copies the statistics as Markdown, a press held about half a
// second copies them as JSON; "Copied · <format>" then stays 1,600 ms after the last copy.
class StatsCopyButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int longPressMs = 500;
    static constexpr int confirmMs = 1600;

    StatsCopyButton(CaptureStats stats, TimerFactory& timers, QWidget* parent = nullptr);
    ~StatsCopyButton() override;

    QString label() const;
    bool isConfirming() const { return !_copiedFormat.isEmpty(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void copy(const QString& format, const QString& text);

    CaptureStats _stats;
    TimerFactory& _timers;
    QString _copiedFormat;
    std::unique_ptr<Timer> _longPress;
    std::unique_ptr<Timer> _reset;
    bool _longPressed = false;
};

// The rows of one capture's statistics, for the flyout's scrolling body.
QWidget* buildCaptureStatsBody(const CaptureStats& stats);

// Opens the side flyout with the statistics; completes when it closes. The copy confirmation
// runs on the timers of the window it opens on.
QCoro::Task<> showCaptureStats(QWidget* context, CaptureStats stats);

}  // namespace vellis
