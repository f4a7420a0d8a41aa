#pragma once

#include <QStringList>
#include <QStringView>

namespace vellis {

// A fixed set of words looked up without allocating. Built once from a blank-separated list.
class WordSet {
public:
    WordSet() = default;
    explicit WordSet(QStringView words, bool caseInsensitive = false);

    bool contains(QStringView word) const;
    bool isEmpty() const { return _words.isEmpty(); }

private:
    QStringList _words;  // sorted; lower case when case-insensitive
    bool _caseInsensitive = false;
};

}  // namespace vellis
