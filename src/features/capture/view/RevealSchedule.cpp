/*
 * Keeps for each UTF-16 unit of a text the time at which it starts to fade in, and turns those
 * times into spans with an opacity for a given moment. start() and update() change the text and
 * tell the caller whether frames are needed; frame() only reads. After each change _revealAt is as
 * long as _shown, with settled marking units that need no reveal. Times passed in must all come
 * from the same clock.
 */
#include "features/capture/view/RevealSchedule.h"

#include <algorithm>
#include <cmath>

namespace vellis {

RevealSchedule::Effect RevealSchedule::start(const QString& text, bool animate, int paceMs, qint64 nowMs) {
    if (animate && !text.isEmpty()) {
        appendPaced(text, nowMs, paceMs);
        return Effect::run;
    }
    settleAll(text);
    return Effect::none;
}

RevealSchedule::Effect RevealSchedule::update(const QString& text, bool animate, int paceMs, qint64 nowMs) {
    if (text == _shown) return Effect::none;
    // An empty shown text is a prefix of everything, so a first text counts as an extension.
    if (text.startsWith(_shown)) {
        if (animate) {
            appendPaced(text, nowMs, paceMs);
            return Effect::run;
        }
        const qsizetype added = text.size() - _shown.size();
        if (added <= unpacedGrowthLimit) {
            const qsizetype from = _shown.size();
            _shown = text;
            // Small growth appears at a fixed step, one unit after another, starting now.
            for (qsizetype i = 0; i < added; ++i) _revealAt.append(nowMs + qint64(maxStepMs) * i);
            pairSurrogates(int(from));
            return Effect::run;
        }
    }
    // A correction, or too much at once to pace: shown as it is.
    settleAll(text);
    return Effect::stop;
}

void RevealSchedule::settleAll(const QString& text) {
    _shown = text;
    _revealAt = QList<qint64>(text.size(), settled);
}

// Units still waiting are paced again together with the new ones; those already fading keep their
// times. With 5 waiting, 15 new and paceMs 400, the step is 20 ms before clamping.
void RevealSchedule::appendPaced(const QString& text, qint64 nowMs, int paceMs) {
    qsizetype firstWaiting = _shown.size();
    for (qsizetype k = 0; k < _revealAt.size(); ++k) {
        if (_revealAt[k] != settled && _revealAt[k] > nowMs) {
            firstWaiting = k;
            break;
        }
    }
    _revealAt.resize(text.size(), nowMs);
    _shown = text;
    const qsizetype n = text.size() - firstWaiting;
    if (n > 0) {
        // The limits win over paceMs, so a long text may take longer and a short one finish
        // sooner.
        const double step = std::clamp(double(paceMs) / double(n), minStepMs, maxStepMs);
        for (qsizetype k = firstWaiting; k < text.size(); ++k)
            _revealAt[k] = nowMs + std::llround(double(k - firstWaiting) * step);
    }
    pairSurrogates(int(std::max<qsizetype>(0, firstWaiting - 1)));
}

// Gives both halves of a surrogate pair the same time, since frame() draws them as one span with
// the first half's opacity. Starts at 1 because it looks at the unit before.
void RevealSchedule::pairSurrogates(int from) {
    for (qsizetype k = std::max(1, from); k < _shown.size(); ++k) {
        if (_shown[k].isLowSurrogate() && _shown[k - 1].isHighSurrogate()) _revealAt[k] = _revealAt[k - 1];
    }
}

// Splits the text into a full part, a fading part with one span per character, and a waiting part
// at opacity 0. An empty text yields no spans and is complete.
RevealSchedule::Frame RevealSchedule::frame(qint64 nowMs) const {
    const qsizetype length = _shown.size();
    qsizetype fadingFrom = length;
    for (qsizetype k = 0; k < length; ++k) {
        if (_revealAt[k] != settled && nowMs - _revealAt[k] < fadeMs) {
            fadingFrom = k;
            break;
        }
    }
    qsizetype waitingFrom = length;
    // Searched from the end, so the whole waiting tail becomes a single span.
    while (waitingFrom > fadingFrom && _revealAt[waitingFrom - 1] != settled &&
           _revealAt[waitingFrom - 1] > nowMs)
        --waitingFrom;

    Frame frame;
    bool allFull = true;
    if (fadingFrom > 0) frame.spans.append({0, int(fadingFrom), 1.0});
    for (qsizetype k = fadingFrom; k < waitingFrom;) {
        const int width =
            (_shown[k].isHighSurrogate() && k + 1 < waitingFrom && _shown[k + 1].isLowSurrogate()) ? 2 : 1;
        double opacity = 1.0;
        // With a fade of 450 ms, a character due at 1000 has opacity 0.5 at 1225.
        if (_revealAt[k] != settled) opacity = std::clamp(double(nowMs - _revealAt[k]) / fadeMs, 0.0, 1.0);
        if (opacity < 1.0) allFull = false;
        frame.spans.append({int(k), width, opacity});
        k += width;
    }
    if (waitingFrom < length) frame.spans.append({int(waitingFrom), int(length - waitingFrom), 0.0});
    frame.complete = waitingFrom == length && allFull;
    return frame;
}

}  // namespace vellis
