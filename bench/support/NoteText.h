// Generated note text shared by the benchmarks that fill a note store.
#pragma once

#include <QString>
#include <QStringList>

#include <random>

namespace vellis::bench {

// Deterministic, roughly Zipf-like text: a few words are common, most are rare.
class TextGenerator {
public:
    static constexpr int kVocabulary = 3000;

    TextGenerator() {
        std::uniform_int_distribution<int> length(3, 10), letter(0, 25);
        for (int i = 0; i < kVocabulary; ++i) {
            QString word;
            for (int n = length(_random); n > 0; --n) word += QChar(u'a' + letter(_random));
            _words << word;
        }
    }
    QString word(int rank) const { return _words.at(rank); }
    QString sentence(int minWords, int maxWords) {
        std::uniform_int_distribution<int> count(minWords, maxWords);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        QStringList words;
        for (int n = count(_random); n > 0; --n) {
            const double u = unit(_random);
            words << _words.at(int(u * u * u * (kVocabulary - 1)));
        }
        return words.join(QLatin1Char(' '));
    }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(_random); }

private:
    std::mt19937 _random{20250304};
    QStringList _words;
};

}  // namespace vellis::bench
