#pragma once

#include "core/data/model/Folder.h"

#include <QList>
#include <QString>
#include <QStringList>

// Walks over the parent links of a notebook's folders. Synced data can hold parent links that
// form a cycle (two devices moving folders into each other), so every walk visits a folder once.
namespace vellis::foldertree {

// The root id (always, even when it is not in the list) followed by every folder reached by
// following parent links downward through the list: depth first, children in list order.
QStringList subtreeIds(const QList<Folder>& folders, const QString& rootId);

// The subtrees of several roots together, each id once: every root in order followed by what
// subtreeIds adds for it, leaving out ids an earlier root's subtree already holds.
QStringList subtreesIds(const QList<Folder>& folders, const QStringList& rootIds);

// The folders with every parent before its children: a depth-first walk from the top level,
// children in list order, then the folders that walk does not reach (their parent is not in the
// list) in list order.
QList<Folder> parentsFirst(const QList<Folder>& folders);

}  // namespace vellis::foldertree
