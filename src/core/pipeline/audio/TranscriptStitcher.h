#pragma once

#include <QString>

namespace vellis {

// Joins segment texts into one transcript. Consecutive segments can repeat the same speech (a
// forced cut replays its last 2 s), so the words that a new text shares with the end of the
// transcript are dropped; runs of one or two words are kept, since people do repeat short words.
class TranscriptStitcher {
public:
    static constexpr int kMaximumOverlapWords = 14;
    static constexpr int kMinimumOverlapWords = 3;

    void add(const QString& segmentText);
    const QString& text() const { return _text; }

    // The form in which two words are compared: case-folded, without leading and trailing
    // characters that are neither letters, digits nor combining marks (so "Hello," matches "hello"
    // and a word in any script keeps its letters). A word whose key is empty matches only an
    // identical word.
    static QString matchKey(QStringView word);

private:
    QString _text;
};

}  // namespace vellis
