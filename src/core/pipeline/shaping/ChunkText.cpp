#include "core/pipeline/shaping/ChunkText.h"

#include <QRegularExpression>

#include <algorithm>

namespace vellis {
namespace {

QRegularExpression unicodePattern(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

// Where the slice of `word` from `start` ends: at most budget code units on, one earlier when
// that would part a surrogate pair, and never before the first whole character.
qsizetype sliceEnd(const QString& word, qsizetype start, int budget) {
    qsizetype end = std::min<qsizetype>(start + budget, word.size());
    if (end < word.size() && word[end - 1].isHighSurrogate() && word[end].isLowSurrogate()) --end;
    if (end > start) return end;
    const bool startsPair =
        start + 1 < word.size() && word[start].isHighSurrogate() && word[start + 1].isLowSurrogate();
    return start + (startsPair ? 2 : 1);
}

// Pieces of an over-long sentence: words joined by single blanks within the budget; a word
// longer than the budget on its own is cut into slices of at most budget characters, each
// ending on a whole character.
QStringList wordPieces(const QString& piece, int budget) {
    static const QRegularExpression whiteSpace = unicodePattern(QStringLiteral(R"(\s+)"));
    QStringList pieces;
    QString collected;
    auto closeCollected = [&] {
        if (!collected.isEmpty()) pieces.append(collected);
        collected.clear();
    };
    for (const QString& word : piece.split(whiteSpace, Qt::SkipEmptyParts)) {
        if (word.size() > budget) {
            closeCollected();
            for (qsizetype start = 0; start < word.size();) {
                const qsizetype end = sliceEnd(word, start, budget);
                pieces.append(word.sliced(start, end - start));
                start = end;
            }
        } else if (collected.isEmpty()) {
            collected = word;
        } else if (collected.size() + 1 + word.size() <= budget) {
            collected += QLatin1Char(' ') + word;
        } else {
            closeCollected();
            collected = word;
        }
    }
    closeCollected();
    return pieces;
}

}  // namespace

QStringList chunkText(const QString& text, int budget) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    if (trimmed.size() <= budget) return {trimmed};

    static const QRegularExpression boundaries = unicodePattern(QStringLiteral(R"((?<=[.!?])\s+|\n+)"));
    QStringList chunks;
    QString buffer;
    auto closeBuffer = [&] {
        const QString chunk = buffer.trimmed();
        if (!chunk.isEmpty()) chunks.append(chunk);
        buffer.clear();
    };
    for (const QString& rawPiece : trimmed.split(boundaries)) {
        const QString piece = rawPiece.trimmed();
        if (piece.isEmpty()) continue;
        if (piece.size() > budget) {
            closeBuffer();
            chunks.append(wordPieces(piece, budget));
            continue;
        }
        if (!buffer.isEmpty() && buffer.size() + 1 + piece.size() > budget) closeBuffer();
        if (!buffer.isEmpty()) buffer += QLatin1Char(' ');
        buffer += piece;
    }
    closeBuffer();
    return chunks;
}

}  // namespace vellis
