#include "FileSizeLimit.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "core/sync/crypto/CryptoErrors.h"
#include "core/sync/crypto/RecoveryKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vellis;
using vellis::testing::FileSizeLimit;
using vellis::testing::readFileBytes;
using vellis::testing::TempFolder;
using vellis::testing::writeFileBytes;

namespace {

const QString kKey = QStringLiteral("AAEC.AwQF.BgcI.CQoL.DA0O.DxAR.EhMU.FRYX.GBka.Gxwd.Hh8");

// The kit as a person receives it, byte for byte.
constexpr char kExpectedKit[] = R"(VELLIS RECOVERY KIT
===================

Account:  someone@example.org
Created:  2026-03-05

Recovery key:

  AAEC.AwQF.BgcI.CQoL.DA0O.DxAR.EhMU.FRYX.GBka.Gxwd.Hh8

If you forget your password and are not signed in on
any device, this key is the ONLY way to recover your
synced notes. Vellis cannot recover it for you.

Store this file somewhere safe: a password manager,
a printed copy, or a secure drive.
)";

QDateTime localTime(int year, int month, int day, int hour = 12) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::LocalTime);
}

QStringList linesOf(const QString& kit) {
    return kit.split(u'\n');
}

unsigned modeOf(const QString& path) {
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

}  // namespace

TEST(RecoveryKit, TextMatchesTheKitByteForByte) {
    const QString kit = buildRecoveryKitText(localTime(2026, 3, 5), "someone@example.org", kKey);
    EXPECT_EQ(kit.toUtf8(), QByteArray(kExpectedKit));
    EXPECT_EQ(kit.count(u'\n'), 16);
}

TEST(RecoveryKit, AccountLineKeepsItsTwoSpacesWithoutAnEmail) {
    EXPECT_EQ(linesOf(buildRecoveryKitText(localTime(2026, 3, 5), QString(), kKey))[3], "Account:  ");
}

TEST(RecoveryKit, DateIsTheLocalCalendarDatePadded) {
    struct Row {
        QDateTime createdAt;
        QString expected;
    };
    const QDateTime utcInstant(QDate(2026, 12, 31), QTime(23, 30), Qt::UTC);
    const Row rows[] = {
        {localTime(987, 1, 2), "Created:  0987-01-02"},
        {localTime(2026, 11, 30, 23), "Created:  2026-11-30"},
        {localTime(2026, 7, 1, 0), "Created:  2026-07-01"},
        {utcInstant, "Created:  " + utcInstant.toLocalTime().date().toString(Qt::ISODate)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(linesOf(buildRecoveryKitText(row.createdAt, "a@b.io", kKey))[4], row.expected);
    }
}

TEST(RecoveryKitFile, IsWrittenOwnerOnlyAsUtf8) {
    TempFolder folder;
    const QString path = folder.file("vellis-recovery-kit.txt");
    const QString contents =
        buildRecoveryKitText(localTime(2026, 3, 5), QStringLiteral("jürgen@example.de"), kKey);
    writeRecoveryKitFile(path, contents);
    EXPECT_EQ(readFileBytes(path), contents.toUtf8());
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(RecoveryKitFile, ReplacesAnExistingFileAndNarrowsItsMode) {
    TempFolder folder;
    const QString path = folder.file("kit.txt");
    writeFileBytes(path, QByteArray(10'000, 'x'));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    writeRecoveryKitFile(path, "new kit\n");
    EXPECT_EQ(readFileBytes(path), "new kit\n");
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(RecoveryKitFile, AFailedWriteThrowsAndLeavesNothing) {
    TempFolder folder;
    const QString path = folder.file("missing-folder/kit.txt");
    EXPECT_THROW(writeRecoveryKitFile(path, "kit\n"), CryptoFileError);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The disk fills up while the kit is written: nothing of the new kit fits, or only its start.
TEST(RecoveryKitFile, AFullDiskFailsTheWriteAndKeepsTheEarlierKit) {
    for (const rlim_t room : {rlim_t(0), rlim_t(100)}) {
        SCOPED_TRACE(room);
        TempFolder folder;
        const QString path = folder.file("kit.txt");
        const QByteArray earlier = buildRecoveryKitText(localTime(2026, 3, 5), "a@b.io", kKey).toUtf8();
        writeFileBytes(path, earlier);
        const QString contents = buildRecoveryKitText(localTime(2026, 3, 6), "someone@example.org", kKey);
        std::optional<QString> failure;
        {
            FileSizeLimit limit(room);
            ASSERT_TRUE(limit.isActive());
            try {
                writeRecoveryKitFile(path, contents);
            } catch (const CryptoFileError& error) {
                failure = error.message();
            }
        }
        ASSERT_TRUE(failure) << "the write answered success";
        EXPECT_TRUE(failure->contains("File too large")) << failure->toStdString();
        EXPECT_EQ(readFileBytes(path), earlier);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kit.txt"});
    }
}
