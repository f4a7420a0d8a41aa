#include "FileModes.h"
#include "TestSupport.h"
#include "base/framework/PrivateFiles.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace vellis;
using namespace vellis::testing;

TEST(PrivateFiles, FoldersAreMadeAndTightenedToTheOwnerAloneAndTheirParentsLeftAsTheyWere) {
    const CommonUmask umask;
    TempFolder folder;
    ASSERT_TRUE(QDir().mkdir(folder.file("shared")));
    ASSERT_EQ(modeOf(folder.file("shared")), 0755u);

    // Every missing level is the program's own; an existing one above is not.
    EXPECT_TRUE(makePrivateFolder(folder.file("shared/Vellis/Vellis/audio")));
    EXPECT_EQ(modeOf(folder.file("shared")), 0755u);
    for (const char* made : {"shared/Vellis", "shared/Vellis/Vellis", "shared/Vellis/Vellis/audio"})
        EXPECT_EQ(modeOf(folder.file(made)), 0700u) << made;

    // A folder an earlier build made open to others is closed again.
    ASSERT_TRUE(QDir().mkdir(folder.file("earlier")));
    ASSERT_EQ(modeOf(folder.file("earlier")), 0755u);
    EXPECT_TRUE(makePrivateFolder(folder.file("earlier")));
    EXPECT_EQ(modeOf(folder.file("earlier")), 0700u);

    writeFileBytes(folder.file("a file"), "in the way");
    EXPECT_FALSE(makePrivateFolder(folder.file("a file")));
    EXPECT_FALSE(makePrivateFolder(folder.file("a file/below")));
    EXPECT_FALSE(makePrivateFolder(QString()));
}

TEST(PrivateFiles, AFileMadeByOtherCodeIsRestrictedToTheOwner) {
    const CommonUmask umask;
    TempFolder folder;
    writeFileBytes(folder.file("recording.m4a"), "audio");
    ASSERT_EQ(modeOf(folder.file("recording.m4a")), 0644u);
    restrictToOwner(folder.file("recording.m4a"));
    EXPECT_EQ(modeOf(folder.file("recording.m4a")), 0600u);
    restrictToOwner(folder.file("missing.m4a"));
    EXPECT_FALSE(QFile::exists(folder.file("missing.m4a")));
}
