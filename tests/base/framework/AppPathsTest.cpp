#include "QtPrinting.h"
#include "base/framework/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace vellis;

TEST(AppPaths, NameThePlatformFoldersWithoutCreatingThem) {
    const QString cacheBefore = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const bool cacheExisted = QDir(cacheBefore).exists();

    const QString dataDir = appDataDir();
    EXPECT_EQ(dataDir, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    EXPECT_TRUE(dataDir.endsWith(QCoreApplication::applicationName())) << dataDir;
    EXPECT_EQ(temporaryDir(), QDir::tempPath());
    EXPECT_NE(cacheDir(), dataDir);
    EXPECT_EQ(cacheDir(), cacheBefore);
    if (!cacheExisted) {
        EXPECT_FALSE(QDir(cacheBefore).exists());
    }
}
