#include "ui/theme/AppArtwork.h"
#include "ui/theme/VellisColors.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <link.h>

#include <cstring>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// Whether `image` has an opaque pixel within `tolerance` of `color` in every channel.
bool hasPixelNear(const QImage& image, const QColor& color) {
    constexpr int tolerance = 24;
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb px = plain.pixel(x, y);
            if (qAlpha(px) == 255 && std::abs(qRed(px) - color.red()) <= tolerance &&
                std::abs(qGreen(px) - color.green()) <= tolerance &&
                std::abs(qBlue(px) - color.blue()) <= tolerance)
                return true;
        }
    return false;
}

// Whether an image-format plugin is mapped into this process.
bool imagePluginLoaded() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/imageformats/"))
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

// The window icon and the splash are read before the first frame; asking every image plugin
// about them would load all of those plugins and their libraries first. The test program's own
// application reads the icon as the program does; nothing before this test reads another image.
TEST(AppArtwork, ItsDrawingsAreReadWithoutLoadingImagePlugins) {
    EXPECT_FALSE(imagePluginLoaded());
    const QIcon icon = AppArtwork::appIcon();
    const QImage splash = AppArtwork::image(QString::fromLatin1(AppArtwork::splashImage));
    EXPECT_EQ(icon.availableSizes().size(), 8);
    EXPECT_EQ(splash.size(), QSize(528, 528));
    EXPECT_FALSE(imagePluginLoaded());
}

TEST(AppArtwork, TheIconIsDrawnForEverySizeADesktopAsksFor) {
    const QIcon icon = AppArtwork::appIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int side : {16, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(sizes.contains(QSize(side, side)));
        // A drawn size is used as it is, never scaled from another.
        EXPECT_EQ(icon.pixmap(side, side).size(), QSize(side, side));
    }
}

// At the sizes a panel or a title bar shows, the bars must stay apart: every pixel column inside
// the tile is either a whole bar (accent at full strength somewhere) or a whole gap (nothing of the
// accent), never a blend of both, as the large drawing scaled down would give.
TEST(AppArtwork, TheSmallSizesKeepTheirBarsOnWholePixels) {
    const QIcon icon = AppArtwork::appIcon();
    for (const int side : {16, 24, 32}) {
        SCOPED_TRACE(side);
        const QImage image = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
        const int inset = side / 8;
        int barColumns = 0;
        for (int x = inset; x < side - inset; ++x) {
            int strongest = 0;
            for (int y = inset; y < side - inset; ++y)
                strongest = std::max(strongest, qRed(image.pixel(x, y)));
            EXPECT_TRUE(strongest >= 200 || strongest <= 90)
                << "column " << x << " peaks at red " << strongest;
            if (strongest >= 200) ++barColumns;
        }
        EXPECT_GE(barColumns, 6);
    }
}

TEST(AppArtwork, SplashAndPlayerArtworkAreCompiledInAtTheirSizesInTheAccentColour) {
    const VellisColors& dark = VellisColors::dark();
    struct Case {
        const char* resource;
        QSize size;
    } cases[] = {
        // Twice the 264 logical pixels the splash is drawn at, for high-density screens.
        {AppArtwork::splashImage, QSize(528, 528)},
        {AppArtwork::iconImage, QSize(512, 512)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resource);
        const QImage image(QString::fromLatin1(c.resource));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);
        // Transparent corners: the splash sits on the page, the icon's tile is rounded.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        // Drawn in the dark theme's accent.
        EXPECT_TRUE(hasPixelNear(image, dark.accent));
    }
}

TEST(AppArtwork, EveryWindowOfTheApplicationCarriesTheIconAndTheDesktopId) {
    QWidget window;
    EXPECT_FALSE(window.windowIcon().availableSizes().isEmpty());
    EXPECT_EQ(window.windowIcon().availableSizes(), AppArtwork::appIcon().availableSizes());
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("app.vellis.Vellis"));
}

}  // namespace
}  // namespace vellis
