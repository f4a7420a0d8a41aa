#include "platform/player/PlayerArtwork.h"

#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::TempFolder;

QString source(const TempFolder& folder) {
    testing::writeFileBytes(folder.file("icon.png"), "this build's icon");
    return folder.file("icon.png");
}

TEST(PlayerArtwork, TheIconIsCopiedOnceAndItsAddressKept) {
    TempFolder folder;
    testing::writeFileBytes(folder.file("icon.png"), "png bytes");
    PlayerArtwork artwork(folder.file("icon.png"), folder.path());
    const QString copy = folder.file(PlayerArtwork::fileName);
    EXPECT_EQ(artwork.fileUrl(), QUrl::fromLocalFile(copy));
    EXPECT_EQ(testing::readFileBytes(copy), "png bytes");

    // Later calls answer the kept address without copying again.
    testing::writeFileBytes(folder.file("icon.png"), "changed");
    EXPECT_EQ(artwork.fileUrl(), QUrl::fromLocalFile(copy));
    EXPECT_EQ(testing::readFileBytes(copy), "png bytes");
}

TEST(PlayerArtwork, AnEarlierCopyIsUsedUntilTheIconDiffersAndAMissingIconGivesNoArtwork) {
    TempFolder folder;
    testing::writeFileBytes(folder.file(PlayerArtwork::fileName), "left by an earlier run");
    PlayerArtwork earlier(folder.file("no-icon.png"), folder.path());
    EXPECT_EQ(earlier.fileUrl(), QUrl::fromLocalFile(folder.file(PlayerArtwork::fileName)));

    TempFolder empty;
    PlayerArtwork missing(empty.file("no-icon.png"), empty.path());
    EXPECT_EQ(missing.fileUrl(), std::nullopt);
    EXPECT_FALSE(QFile::exists(empty.file(PlayerArtwork::fileName)));

    // A copy of an older icon is replaced by the icon of this build.
    PlayerArtwork newer(source(folder), folder.path());
    EXPECT_EQ(newer.fileUrl(), QUrl::fromLocalFile(folder.file(PlayerArtwork::fileName)));
    EXPECT_EQ(testing::readFileBytes(folder.file(PlayerArtwork::fileName)), "this build's icon");

    PlayerArtwork unwritable(folder.file(PlayerArtwork::fileName), empty.file("no/such/folder"));
    EXPECT_EQ(unwritable.fileUrl(), std::nullopt);
}

// An empty or partial copy would be taken for the artwork by every later run that finds it.
TEST(PlayerArtwork, AFullDiskGivesNoArtworkAndLeavesNoCopyBehind) {
    TempFolder source;
    testing::writeFileBytes(source.file("icon.png"), "png bytes");
    TempFolder temporary;
    PlayerArtwork artwork(source.file("icon.png"), temporary.path());
    std::optional<QUrl> url;
    {
        testing::FileSizeLimit limit(0);
        ASSERT_TRUE(limit.isActive());
        url = artwork.fileUrl();
    }
    EXPECT_EQ(url, std::nullopt);
    EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // With room again the next call makes the copy.
    const QString copy = temporary.file(PlayerArtwork::fileName);
    EXPECT_EQ(artwork.fileUrl(), QUrl::fromLocalFile(copy));
    EXPECT_EQ(testing::readFileBytes(copy), "png bytes");
}

}  // namespace
}  // namespace vellis
