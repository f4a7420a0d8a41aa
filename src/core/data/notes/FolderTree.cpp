#include "core/data/notes/FolderTree.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace vellis::foldertree {

namespace {

// Indexes into the list, per parent id, in list order.
QHash<QString, QList<qsizetype>> childrenByParent(const QList<Folder>& folders) {
    QHash<QString, QList<qsizetype>> children;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (folders.at(i).parentId) children[*folders.at(i).parentId].append(i);
    }
    return children;
}

// Depth-first from one folder id, children in list order, each id once. An explicit stack keeps a
// very deep tree from a peer off the call stack.
template <class Visit>
void walkFrom(const QList<Folder>& folders, const QHash<QString, QList<qsizetype>>& children,
              const QString& rootId, QSet<QString>& seen, Visit visit) {
    std::vector<QString> pending{rootId};
    while (!pending.empty()) {
        const QString id = pending.back();
        pending.pop_back();
        if (seen.contains(id)) continue;
        seen.insert(id);
        visit(id);
        const QList<qsizetype> below = children.value(id);
        for (auto it = below.crbegin(); it != below.crend(); ++it) pending.push_back(folders.at(*it).id);
    }
}

}  // namespace

QStringList subtreeIds(const QList<Folder>& folders, const QString& rootId) {
    return subtreesIds(folders, QStringList{rootId});
}

QStringList subtreesIds(const QList<Folder>& folders, const QStringList& rootIds) {
    const auto children = childrenByParent(folders);
    QStringList result;
    QSet<QString> seen;
    for (const QString& rootId : rootIds) {
        walkFrom(folders, children, rootId, seen, [&](const QString& id) { result << id; });
    }
    return result;
}

QList<Folder> parentsFirst(const QList<Folder>& folders) {
    const auto children = childrenByParent(folders);
    QHash<QString, qsizetype> indexOf;
    for (qsizetype i = 0; i < folders.size(); ++i) indexOf.insert(folders.at(i).id, i);

    QList<Folder> result;
    QSet<QString> seen;
    for (const Folder& folder : folders) {
        if (folder.parentId) continue;
        walkFrom(folders, children, folder.id, seen,
                 [&](const QString& id) { result << folders.at(indexOf.value(id)); });
    }
    for (const Folder& folder : folders) {
        if (!seen.contains(folder.id)) result << folder;
    }
    return result;
}

}  // namespace vellis::foldertree
