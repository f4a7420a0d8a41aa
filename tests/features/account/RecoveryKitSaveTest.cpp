/*
 * Runs saveRecoveryKit against a scripted save dialog and a temporary folder, then looks at what
 * reached the disk. The dialog suspends before it answers, so each save has to resume after a real
 * wait. The cases cover a chosen path, a given name base, a cancelled dialog and a path that
 * cannot be written.
 */
#include "QtPrinting.h"
#include "TestSupport.h"
#include "core/sync/crypto/CryptoErrors.h"
#include "features/account/RecoveryKitSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vellis;
using vellis::testing::readFileBytes;
using vellis::testing::runTask;
using vellis::testing::suspendFor;
using vellis::testing::TempFolder;

namespace {

// A save dialog that answers after a real wait, recording the name it proposed.
struct ScriptedSaveDialog {
    std::optional<QString> answer;
    QStringList proposed;

    // The picker's callback keeps a pointer to this dialog, so the dialog must outlive every save
    // that uses the picker.
    std::shared_ptr<FilePicker> picker() {
        auto picker = std::make_shared<FilePicker>();
        picker->pickSavePath = [this](QWidget*, QString suggested) -> QCoro::Task<std::optional<QString>> {
            proposed.append(suggested);
            co_await suspendFor(20);
            co_return answer;
        };
        return picker;
    }
};

}  // namespace

TEST(SaveRecoveryKit, WritesTheChosenFileOwnerOnly) {
    TempFolder folder;
    ScriptedSaveDialog dialog{folder.file("kit.txt")};
    EXPECT_TRUE(runTask(saveRecoveryKit(dialog.picker(), nullptr, QStringLiteral("kit ✓\n"))));
    EXPECT_EQ(dialog.proposed, QStringList{"vellis-recovery-kit.txt"});
    EXPECT_EQ(readFileBytes(folder.file("kit.txt")), QStringLiteral("kit ✓\n").toUtf8());
    struct stat status{};
    ASSERT_EQ(::stat(QFile::encodeName(folder.file("kit.txt")).constData(), &status), 0);
    // The 07777 mask keeps the setuid, setgid and sticky bits as well as the permissions, so 0600
    // also proves that none of those is set.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST(SaveRecoveryKit, ProposesTheGivenNameBase) {
    TempFolder folder;
    ScriptedSaveDialog dialog{folder.file("kit.txt")};
    runTask(saveRecoveryKit(dialog.picker(), nullptr, "kit\n", "my-kit"));
    EXPECT_EQ(dialog.proposed, QStringList{"my-kit.txt"});
}

TEST(SaveRecoveryKit, CancellingAnswersFalseAndWritesNothing) {
    TempFolder folder;
    ScriptedSaveDialog dialog{std::nullopt};
    EXPECT_FALSE(runTask(saveRecoveryKit(dialog.picker(), nullptr, "kit\n")));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST(SaveRecoveryKit, AFailedWriteReachesTheCaller) {
    TempFolder folder;
    // The folder "gone" is not created beforehand, so the file cannot be opened there and the save
    // has to throw.
    ScriptedSaveDialog dialog{folder.file("gone/kit.txt")};
    EXPECT_THROW(runTask(saveRecoveryKit(dialog.picker(), nullptr, "kit\n")), CryptoFileError);
    EXPECT_FALSE(QFileInfo::exists(folder.file("gone/kit.txt")));
}
