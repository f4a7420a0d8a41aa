#pragma once

#include <QFileDevice>
#include <QString>

namespace vellis {

// What the program keeps in its data folder (the note database, the event log, recordings) is
// for the person running it alone: folders are made 0700 and files 0600, whatever the umask.
// On a file system that keeps no modes (a FAT drive, say) there is nothing to set, and nothing
// fails for it.

// Mode 0600, for QFile::open(mode, permissions) where a file is created.
inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Makes the folder and every missing folder above it with mode 0700, and gives the folder itself
// mode 0700 when it exists already (as an earlier build made it, 0755). Folders above it that
// exist are left as they are. False when the folder is not there afterwards. Use it for the
// program's own folders only.
bool makePrivateFolder(const QString& path);

// Gives an existing file mode 0600: for files that other code (an encoder, a copy) has created.
void restrictToOwner(const QString& path);

}  // namespace vellis
