#include "platform/player/PlayerArtwork.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::TempFolder;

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

TEST(PlayerArtwork, AnExistingCopyIsUsedAndAMissingIconGivesNoArtwork) {
    TempFolder folder;
    testing::writeFileBytes(folder.file(PlayerArtwork::fileName), "left by an earlier run");
    PlayerArtwork earlier(folder.file("no-icon.png"), folder.path());
    EXPECT_EQ(earlier.fileUrl(), QUrl::fromLocalFile(folder.file(PlayerArtwork::fileName)));

    TempFolder empty;
    PlayerArtwork missing(empty.file("no-icon.png"), empty.path());
    EXPECT_EQ(missing.fileUrl(), std::nullopt);
    EXPECT_FALSE(QFile::exists(empty.file(PlayerArtwork::fileName)));

    PlayerArtwork unwritable(folder.file(PlayerArtwork::fileName), empty.file("no/such/folder"));
    EXPECT_EQ(unwritable.fileUrl(), std::nullopt);
}

}  // namespace
}  // namespace vellis
