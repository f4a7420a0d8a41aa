#include "ui/theme/VellisFonts.h"
#include "ui/theme/VellisType.h"

#include "TestSupport.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace vellis {
namespace {

TEST(VellisFonts, MissingOrBrokenFontFilesRegisterNothingAndNeverFail) {
    testing::TempFolder folder;
    QFile broken(folder.file("broken.woff"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();
    EXPECT_TRUE(VellisFonts::registerFontsIn(folder.path()).isEmpty());
    EXPECT_TRUE(VellisFonts::registerFontsIn(folder.file("absent")).isEmpty());
}

TEST(VellisFonts, StylesFallBackToTheGenericFaceOfTheirKind) {
    EXPECT_EQ(VellisFonts::familiesFor("Newsreader"), (QStringList{"Newsreader", "serif"}));
    EXPECT_EQ(VellisFonts::familiesFor("HankenGrotesk"), (QStringList{"Hanken Grotesk", "sans-serif"}));
    EXPECT_EQ(VellisFonts::familiesFor("JetBrainsMono"), (QStringList{"JetBrains Mono", "monospace"}));
    EXPECT_EQ(VellisType::standard().mono.font().styleHint(), QFont::Monospace);
    // Whatever is installed, a style always resolves to some real face.
    EXPECT_FALSE(QFontInfo(VellisType::standard().body.font()).family().isEmpty());
}

TEST(VellisFonts, FetchedFontsRegisterUnderTheFamiliesTheStylesName) {
    const QStringList added = VellisFonts::registerBundledFonts();
    if (added.isEmpty()) GTEST_SKIP() << "no fetched font files (run scripts/fetch-fonts.sh)";
    EXPECT_TRUE(added.contains("Newsreader"));
    EXPECT_TRUE(added.contains("Hanken Grotesk"));
    EXPECT_TRUE(VellisFonts::isAvailable("Newsreader"));
    EXPECT_EQ(QFontInfo(VellisType::standard().ui.font()).family(), "Hanken Grotesk");
}

}  // namespace
}  // namespace vellis
