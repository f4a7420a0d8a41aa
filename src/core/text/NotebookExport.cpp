#include "core/text/NotebookExport.h"

#include "core/text/ExportName.h"
#include "core/text/MarkdownExport.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <map>
#include <optional>

namespace vellis {

namespace {

// Parent of a folder in the exported tree; none means the top level.
using Parent = std::optional<QString>;

// Keeps names unique within one directory, ignoring letter case and Unicode normalisation.
class DirectoryNames {
public:
    void reserve(const QString& name) { _taken.insert(exportNameKey(name)); }

    // The name itself, else "name (2)", "name (3)", ... whose key (with the suffix) is free.
    QString claim(const QString& name, const QString& suffix = {}) {
        QString candidate = name;
        for (int counter = 2; _taken.contains(exportNameKey(candidate + suffix)); ++counter) {
            candidate = name + QLatin1String(" (") + QString::number(counter) + QLatin1Char(')');
        }
        _taken.insert(exportNameKey(candidate + suffix));
        return candidate;
    }

private:
    QSet<QString> _taken;
};

class FolderTree {
public:
    explicit FolderTree(const QList<Folder>& folders) {
        for (const Folder& folder : folders) _known.insert(folder.id);
        for (const Folder& folder : folders) {
            // A folder whose parent is not exported is shown at the top level rather than lost.
            _parent.insert(folder.id,
                           folder.parentId && _known.contains(*folder.parentId) ? folder.parentId : Parent());
        }
        breakCycles(folders);
        for (const Folder& folder : folders) {
            if (_names.contains(folder.id)) continue;
            const QString name = sanitizeExportName(folder.name, QStringLiteral("Folder"));
            _names.insert(folder.id, _directories[_parent.value(folder.id)].claim(name));
        }
    }

    bool contains(const QString& folderId) const { return _known.contains(folderId); }

    // "a/b/c" for a folder c in b in a.
    QString directoryOf(const QString& folderId) const {
        QStringList parts;
        for (Parent current = folderId; current; current = _parent.value(*current))
            parts.prepend(_names.value(*current));
        return parts.join(QLatin1Char('/'));
    }

    // Names already used in a directory, so files never take a folder's path.
    DirectoryNames& namesIn(const Parent& directory) { return _directories[directory]; }

private:
    // Parent links that loop (possible after concurrent moves on two devices) would give a folder no
    // place in the tree; the first folder of each loop, in list order, moves to the top level.
    void breakCycles(const QList<Folder>& folders) {
        for (const Folder& folder : folders) {
            QSet<QString> seen{folder.id};
            for (Parent current = _parent.value(folder.id); current; current = _parent.value(*current)) {
                if (*current == folder.id) {
                    _parent.insert(folder.id, Parent());
                    break;
                }
                if (seen.contains(*current)) break;
                seen.insert(*current);
            }
        }
    }

    QSet<QString> _known;
    QHash<QString, Parent> _parent;
    QHash<QString, QString> _names;
    std::map<Parent, DirectoryNames> _directories;
};

}  // namespace

QStringList uniqueExportNames(const QStringList& names, const QString& fallback) {
    DirectoryNames taken;
    QStringList unique;
    unique.reserve(names.size());
    for (const QString& name : names) unique.append(taken.claim(sanitizeExportName(name, fallback)));
    return unique;
}

QList<ExportFile> buildNotebookExport(const QList<Folder>& folders, const QList<Note>& notes) {
    FolderTree tree(folders);
    const QString extension = QStringLiteral(".md");
    QList<ExportFile> files;
    files.reserve(notes.size());
    for (const Note& note : notes) {
        const Parent directory = note.folderId && tree.contains(*note.folderId) ? note.folderId : Parent();
        const QString name = tree.namesIn(directory).claim(
            sanitizeExportName(note.title, QStringLiteral("Untitled note")), extension);
        const QString path =
            directory ? tree.directoryOf(*directory) + QLatin1Char('/') + name + extension : name + extension;
        files.append({path, exportMarkdown(note)});
    }
    return files;
}

QList<ExportFile> buildFolderExport(const QList<Folder>& folders, const QList<Note>& notes,
                                    const Folder& folder) {
    QSet<QString> subtree{folder.id};
    for (bool grew = true; grew;) {
        grew = false;
        for (const Folder& candidate : folders) {
            if (candidate.parentId && subtree.contains(*candidate.parentId) &&
                !subtree.contains(candidate.id)) {
                subtree.insert(candidate.id);
                grew = true;
            }
        }
    }

    // The exported folder is the root of its own tree, whatever its parent link says.
    Folder root = folder;
    root.parentId.reset();
    QList<Folder> keptFolders{root};
    for (const Folder& candidate : folders) {
        if (candidate.id != folder.id && subtree.contains(candidate.id)) keptFolders.append(candidate);
    }
    QList<Note> keptNotes;
    for (const Note& note : notes) {
        if (note.folderId && subtree.contains(*note.folderId)) keptNotes.append(note);
    }

    QList<ExportFile> files = buildNotebookExport(keptFolders, keptNotes);
    for (ExportFile& file : files) file.path = file.path.mid(file.path.indexOf(QLatin1Char('/')) + 1);
    return files;
}

}  // namespace vellis
