#include "base/framework/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace vellis {

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

}  // namespace

bool makePrivateFolder(const QString& path) {
    if (path.isEmpty()) return false;
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    for (QString step = folder; !QFileInfo::exists(step);) {
        missing.prepend(step);
        const QString parent = QFileInfo(step).path();
        if (parent == step) break;
        step = parent;
    }
    // Made one by one with their mode, so none is open to others even for a moment. Another
    // process making one of them at the same time is no failure: the check below decides.
    for (const QString& step : missing) QDir().mkdir(step, kOwnerOnlyFolder);
    if (!QFileInfo(folder).isDir()) return false;
    QFile::setPermissions(folder, kOwnerOnlyFolder);
    return true;
}

void restrictToOwner(const QString& path) {
    if (QFileInfo(path).isFile()) QFile::setPermissions(path, kOwnerOnlyFile);
}

}  // namespace vellis
