#include "features/notes/models/ListDiff.h"

#include <QHash>

#include <vector>

namespace vellis {

namespace {

// Appends row to the runs, joining it to the last run when it continues it.
void extend(QList<ListDiff::Run>& runs, int row) {
    if (!runs.isEmpty() && runs.last().second + 1 == row) {
        runs.last().second = row;
        return;
    }
    runs.append({row, row});
}

}  // namespace

ListDiff ListDiff::between(const QStringList& before, const QStringList& after) {
    ListDiff diff;
    QHash<QString, int> rowAfter;
    rowAfter.reserve(after.size());
    for (int row = 0; row < after.size(); ++row) {
        if (rowAfter.contains(after[row])) {
            diff.duplicateKeys = true;
            return diff;
        }
        rowAfter.insert(after[row], row);
    }

    std::vector<bool> stays(size_t(after.size()), false);
    int lastKeptRow = -1;
    // Walking backwards yields the removed runs last first, as they are to be taken out.
    for (int row = int(before.size()) - 1; row >= 0; --row) {
        const auto found = rowAfter.constFind(before[row]);
        if (found == rowAfter.constEnd()) {
            if (!diff.removed.isEmpty() && diff.removed.last().first == row + 1)
                diff.removed.last().first = row;
            else
                diff.removed.append({row, row});
            continue;
        }
        stays[size_t(*found)] = true;
        if (lastKeptRow >= 0 && *found > lastKeptRow) diff.reordered = true;
        lastKeptRow = *found;
    }
    for (int row = 0; row < after.size(); ++row)
        if (!stays[size_t(row)]) extend(diff.inserted, row);
    return diff;
}

}  // namespace vellis
