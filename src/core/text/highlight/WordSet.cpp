/*
 * Splits, sorts and deduplicates a word list once so that lookups can use binary search on views
 * of the text.
 */
#include "core/text/highlight/WordSet.h"

#include <algorithm>

namespace vellis {

WordSet::WordSet(QStringView words, bool caseInsensitive) : _caseInsensitive(caseInsensitive) {
    for (QStringView word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        _words.append(caseInsensitive ? word.toString().toLower() : word.toString());
    std::sort(_words.begin(), _words.end());
    _words.erase(std::unique(_words.begin(), _words.end()), _words.end());
}

bool WordSet::contains(QStringView word) const {
    if (_words.isEmpty()) return false;
    const auto less = [this](QStringView a, QStringView b) {
        return (_caseInsensitive ? a.compare(b, Qt::CaseInsensitive) : a.compare(b)) < 0;
    };
    // Finds the first entry not less than the word; it is a match only if the word is not less
    // than that entry either. With the entries if and in, id lands on if and fails.
    const auto at = std::lower_bound(_words.cbegin(), _words.cend(), word,
                                     [&](const QString& entry, QStringView key) { return less(entry, key); });
    return at != _words.cend() && !less(word, *at);
}

}  // namespace vellis
