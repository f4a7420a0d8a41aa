#include "base/framework/AppPaths.h"

#include <QStandardPaths>

namespace vellis {

QString appDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString libraryDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString temporaryDir() {
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

QString cacheDir() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

}  // namespace vellis
