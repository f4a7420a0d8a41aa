#pragma once

#include "SigningKey.h"

#include <QString>
#include <QStringList>

namespace vellis::modelhost {

struct HostFolderReport {
    QStringList served;   // the catalogue files now in the host folder, by name
    QStringList ignored;  // files of the models folder that the catalogue does not name
    QStringList copied;   // served files that had to be copied (another file system) instead of linked
};

// Writes what a model host serves into servedFolder/models: each file of modelsFolder that the
// model catalogue names, hard-linked (or copied when that cannot be), "manifest.json" with the
// SHA-256 of each, and "manifest.json.sig" signed with key. Files of the catalogue that the models
// folder lacks are left out; earlier ones of the same names are replaced. Throws
// std::runtime_error when no catalogue file is found or a file cannot be read or written.
HostFolderReport makeHostFolder(const QString& modelsFolder, const QString& servedFolder,
                                const SigningKey& key);

// Whether path lies inside folder (or is it), after resolving links.
bool isInside(const QString& path, const QString& folder);

}  // namespace vellis::modelhost
