#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace vellis {

// How a list of keyed rows becomes another: which rows go, whether the rows that stay change
// their order, and which rows arrive. Rows are matched by key; a row that stays may still carry
// new content, which the caller compares itself.
struct ListDiff {
    using Run = std::pair<int, int>;  // first and last row, inclusive

    QList<Run> removed;  // rows of the old list, last run first
    bool reordered = false;
    QList<Run> inserted;         // rows of the new list, first run first
    bool duplicateKeys = false;  // the new list repeats a key: match nothing, replace everything

    static ListDiff between(const QStringList& before, const QStringList& after);
};

}  // namespace vellis
