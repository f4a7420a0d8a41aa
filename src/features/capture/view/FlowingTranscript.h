#pragma once

#include "features/capture/view/RevealSchedule.h"
#include "features/capture/view/ViewTime.h"
#include "ui/theme/TextStyle.h"

#include <QColor>
#include <QWidget>

#include <memory>

class QTextLayout;

namespace vellis {

// Text that appears character by character, each fading in over 450 ms, so that a growing
// transcript or draft reads as being written rather than pasted. Characters still waiting keep
// their place, so lines never move as the text appears. A settled text costs no frames.
class FlowingTranscript : public QWidget {
    Q_OBJECT
public:
    static constexpr int repaintIntervalMs = 33;
    // Longer texts are always shown at once: pacing them would only cost frames.
    static constexpr int maxAnimatedChars = 12'000;

    // animate: pace newly added text over paceMs; otherwise small growths still fade in quickly.
    FlowingTranscript(const QString& text, const TextStyle& style, const QColor& color, bool animate,
                      int paceMs, ViewTime time = {}, QWidget* parent = nullptr);
    ~FlowingTranscript() override;

    // The view rebuilt with a new text: an extension is revealed, anything else shown at once.
    void setText(const QString& text, bool animate, int paceMs);
    void setStyle(const TextStyle& style);
    void setColor(const QColor& color);

    const QString& text() const { return _schedule.shown(); }
    // Whether characters are still fading or waiting (frames are being taken).
    bool isRevealing() const { return _ticker.isRunning(); }
    // What a paint at this moment draws.
    RevealSchedule::Frame currentFrame() const { return _schedule.frame(_clock.elapsedMs()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static bool animates(const QString& text, bool animate) {
        return animate && text.size() <= maxAnimatedChars;
    }
    void apply(RevealSchedule::Effect effect);
    void onFrame();
    void stopReveal();
    QFont font() const;
    double lineSpacing() const;
    // Lays the shown text out at the width; lines are placed on the style's line spacing.
    std::unique_ptr<QTextLayout> layoutText(int width, const QList<RevealSchedule::Span>& spans) const;
    // The layout without fading characters, kept while text, width and font stay the same.
    const QTextLayout& settledLayout(int width) const;

    TextStyle _style;
    QColor _color;
    RevealSchedule _schedule;
    Stopwatch _clock;
    FrameTicker _ticker;
    qint64 _lastPaintMs = 0;

    struct SettledLayout {
        QString text;
        int width = -1;
        QFont font;
        double lineSpacing = 0;
        std::unique_ptr<QTextLayout> layout;
    };
    mutable SettledLayout _settled;
};

}  // namespace vellis
