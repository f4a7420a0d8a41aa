#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace vellis::testing {

// The application's folders (model files, recordings, the pending audio of recordings) lie under
// paths that test mode shares between test processes running side by side; a private application
// name gives each test folders of its own, emptied before and after it.
class PrivateAppDataFolder {
public:
    PrivateAppDataFolder() : _previousName(QCoreApplication::applicationName()) {
        QCoreApplication::setApplicationName(
            QStringLiteral("vellis-test-%1").arg(QCoreApplication::applicationPid()));
        _paths = {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                  QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)};
        removeFolders();
    }
    ~PrivateAppDataFolder() {
        removeFolders();
        QCoreApplication::setApplicationName(_previousName);
    }
    PrivateAppDataFolder(const PrivateAppDataFolder&) = delete;
    PrivateAppDataFolder& operator=(const PrivateAppDataFolder&) = delete;

private:
    void removeFolders() {
        for (const QString& path : _paths) QDir(path).removeRecursively();
    }

    QString _previousName;
    QStringList _paths;
};

}  // namespace vellis::testing
