#include "core/pipeline/audio/TranscriptStitcher.h"

#include <QList>

#include <algorithm>

namespace vellis {

namespace {

bool isWordCharacter(char32_t codePoint) {
    if (QChar::isLetterOrNumber(codePoint)) return true;
    switch (QChar::category(codePoint)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return true;
        default:
            return false;
    }
}

QList<QStringView> splitWords(QStringView text) {
    QList<QStringView> words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool isBreak = i == text.size() || text[i].isSpace();
        if (isBreak && start >= 0) {
            words.append(text.sliced(start, i - start));
            start = -1;
        } else if (!isBreak && start < 0) {
            start = i;
        }
    }
    return words;
}

// The last `count` words of `text`, in order, found by scanning back from its end so a long
// transcript is not split as a whole for every segment.
QList<QStringView> lastWords(QStringView text, int count) {
    QList<QStringView> words;
    qsizetype end = text.size();
    while (end > 0 && words.size() < count) {
        while (end > 0 && text[end - 1].isSpace()) --end;
        if (end == 0) break;
        qsizetype start = end;
        while (start > 0 && !text[start - 1].isSpace()) --start;
        words.prepend(text.sliced(start, end - start));
        end = start;
    }
    return words;
}

// A word made only of symbols (emoji, a run of punctuation) has an empty key, which says nothing
// about it: such a word is compared as written, behind a NUL that no key begins with.
QStringList matchKeys(const QList<QStringView>& words, qsizetype count) {
    QStringList keys;
    keys.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString key = TranscriptStitcher::matchKey(words[i]);
        keys.append(key.isEmpty() ? QLatin1Char('\0') + words[i].toString() : key);
    }
    return keys;
}

// The longest run, from 14 words down to 3, that ends the transcript and starts the new text.
int overlapLength(const QList<QStringView>& transcriptTail, const QList<QStringView>& newWords) {
    const int limit = std::min<int>(
        {int(transcriptTail.size()), int(newWords.size()), TranscriptStitcher::kMaximumOverlapWords});
    if (limit < TranscriptStitcher::kMinimumOverlapWords) return 0;
    const QStringList tailKeys = matchKeys(transcriptTail.last(limit), limit);
    const QStringList headKeys = matchKeys(newWords, limit);
    for (int length = limit; length >= TranscriptStitcher::kMinimumOverlapWords; --length) {
        const qsizetype offset = limit - length;
        bool isMatch = true;
        for (int i = 0; i < length && isMatch; ++i) isMatch = tailKeys[offset + i] == headKeys[i];
        if (isMatch) return length;
    }
    return 0;
}

}  // namespace

QString TranscriptStitcher::matchKey(QStringView word) {
    const QString folded = word.toString().toCaseFolded();
    const qsizetype size = folded.size();
    // Walk whole code points, so letters outside the Basic Multilingual Plane are seen as letters.
    qsizetype begin = 0;
    while (begin < size) {
        const bool isPair =
            folded[begin].isHighSurrogate() && begin + 1 < size && folded[begin + 1].isLowSurrogate();
        const char32_t codePoint =
            isPair ? QChar::surrogateToUcs4(folded[begin], folded[begin + 1]) : folded[begin].unicode();
        if (isWordCharacter(codePoint)) break;
        begin += isPair ? 2 : 1;
    }
    qsizetype end = size;
    while (end > begin) {
        const bool isPair =
            folded[end - 1].isLowSurrogate() && end - 2 >= begin && folded[end - 2].isHighSurrogate();
        const char32_t codePoint =
            isPair ? QChar::surrogateToUcs4(folded[end - 2], folded[end - 1]) : folded[end - 1].unicode();
        if (isWordCharacter(codePoint)) break;
        end -= isPair ? 2 : 1;
    }
    return folded.sliced(begin, end - begin);
}

void TranscriptStitcher::add(const QString& segmentText) {
    QString addition = segmentText.trimmed();
    if (addition.isEmpty()) return;
    if (_text.isEmpty()) {
        _text = addition;
        return;
    }
    const QList<QStringView> newWords = splitWords(addition);
    const int overlap = overlapLength(lastWords(_text, kMaximumOverlapWords), newWords);
    if (overlap > 0) {
        QStringList rest;
        rest.reserve(newWords.size() - overlap);
        for (qsizetype i = overlap; i < newWords.size(); ++i) rest.append(newWords[i].toString());
        addition = rest.join(QLatin1Char(' '));
    }
    if (addition.isEmpty()) return;
    _text += QLatin1Char(' ');
    _text += addition;
}

}  // namespace vellis
