#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>

namespace vellis {

// SQLite limits the placeholders of one statement; lists of ids go in runs of at most this many.
inline constexpr int kMaxIdsPerStatement = 400;

// Calls action(run) for each consecutive run of at most kMaxIdsPerStatement ids, in order.
template <class Action>
void forEachIdRun(const QStringList& ids, Action action) {
    for (qsizetype start = 0; start < ids.size(); start += kMaxIdsPerStatement) {
        action(ids.mid(start, std::min<qsizetype>(kMaxIdsPerStatement, ids.size() - start)));
    }
}

// "?first, ?first+1, …" for count placeholders, to place inside IN (…).
inline QString numberedPlaceholders(int first, int count) {
    QStringList placeholders;
    for (int i = 0; i < count; ++i) placeholders << QStringLiteral("?%1").arg(first + i);
    return placeholders.join(QStringLiteral(", "));
}

}  // namespace vellis
