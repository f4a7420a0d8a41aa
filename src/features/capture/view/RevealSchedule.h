#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace vellis {

// When each character of a growing text begins to fade in, on the time line of the view's
// stopwatch (milliseconds). Characters are UTF-16 code units; the two halves of a surrogate pair
// always share one reveal time, so a pair fades as one character.
class RevealSchedule {
public:
    static constexpr int fadeMs = 450;
    static constexpr double maxStepMs = 28;
    static constexpr double minStepMs = 1;
    // Text growing by at most this many characters is revealed even when not paced.
    static constexpr int unpacedGrowthLimit = 48;
    static constexpr qint64 settled = -1;

    // What the view must do with its stopwatch and frames after a change.
    enum class Effect { none, run, stop };

    // The text the view shows first: paced when animated and not empty, else at once.
    Effect start(const QString& text, bool animate, int paceMs, qint64 nowMs);
    // The view is given a new text.
    Effect update(const QString& text, bool animate, int paceMs, qint64 nowMs);

    // Every character of `text`, shown at once.
    void settleAll(const QString& text);
    // `text` begins with the shown text: the characters not yet begun and the new ones are spread
    // evenly over paceMs from now, 1 to 28 ms apart.
    void appendPaced(const QString& text, qint64 nowMs, int paceMs);

    // One contiguous run of characters drawn at one opacity.
    struct Span {
        int start = 0;
        int length = 0;
        double opacity = 1.0;
        bool operator==(const Span&) const = default;
    };
    struct Frame {
        QList<Span> spans;      // covering the whole text in order
        bool complete = false;  // every character is fully shown: the reveal can stop
    };
    // The text as drawn at `nowMs`: the shown prefix as one span, each fading character on its
    // own, the characters not yet begun as one span at opacity 0 so that they keep their place.
    Frame frame(qint64 nowMs) const;

    const QString& shown() const { return _shown; }
    const QList<qint64>& revealAt() const { return _revealAt; }

private:
    void pairSurrogates(int from);

    QString _shown;
    QList<qint64> _revealAt;
};

}  // namespace vellis
