#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/theme/VellisTheme.h"

#include <QSet>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// Counts painted pixels and those whose colour is not `color` (after undoing premultiplication).
struct PixelCount {
    int painted = 0;
    int offColour = 0;
};

PixelCount countPixels(const QImage& image, const QColor& color) {
    PixelCount count;
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb px = plain.pixel(x, y);
            if (qAlpha(px) == 0) continue;
            ++count.painted;
            // Faint edge pixels lose precision when unpremultiplied.
            const int tolerance = 2 + 255 / qAlpha(px);
            if (std::abs(qRed(px) - color.red()) > tolerance ||
                std::abs(qGreen(px) - color.green()) > tolerance ||
                std::abs(qBlue(px) - color.blue()) > tolerance)
                ++count.offColour;
        }
    return count;
}

TEST(VellisIcons, FortyNamedIconsEachParseAndRenderInOnlyTheGivenColourInBothThemes) {
    const auto& icons = VellisIcons::all();
    ASSERT_EQ(icons.size(), 40);
    QSet<QString> names;
    for (const auto& icon : icons) names.insert(icon.name);
    EXPECT_EQ(names.size(), 40);

    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.name.toStdString());
        EXPECT_TRUE(QSvgRenderer(icon.svg.toUtf8()).isValid());
        for (Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            for (const QColor& color : {VellisColors::forBrightness(brightness).ink,
                                        VellisColors::forBrightness(brightness).accent}) {
                const PixelCount count = countPixels(renderVellisIcon(icon.svg, 24, color), color);
                EXPECT_GT(count.painted, 10);
                EXPECT_EQ(count.offColour, 0);
            }
        }
    }
}

TEST(VellisIcons, DocumentsShareOneFrameWithTheShortestStrokeWidth) {
    EXPECT_EQ(VellisIcons::back(),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
              "stroke=\"currentColor\" stroke-width=\"1.5\" stroke-linecap=\"round\" "
              "stroke-linejoin=\"round\"><path d=\"M15 5l-7 7 7 7\"/></svg>");
    EXPECT_TRUE(VellisIcons::mic().contains("<rect x=\"9\" y=\"3\" width=\"6\" height=\"11\" rx=\"3\"/>"));
    QStringList heavier;
    for (const auto& icon : VellisIcons::all())
        if (icon.svg.contains("stroke-width=\"1.7\"")) heavier << icon.name;
    EXPECT_EQ(heavier, (QStringList{"pause", "close", "plus", "reorder", "check", "waveform"}));
    // Built once: the same text object on every call.
    EXPECT_EQ(&VellisIcons::settings(), &VellisIcons::settings());
}

TEST(VellisIcon, ColourOverridesColoursTheDocumentNamesItself) {
    const QString red =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
        "<rect x=\"2\" y=\"2\" width=\"20\" height=\"20\" fill=\"#ff0000\" stroke=\"#00ff00\"/></svg>";
    const QColor accent = VellisColors::light().accent;
    const PixelCount count = countPixels(renderVellisIcon(red, 24, accent), accent);
    EXPECT_GT(count.painted, 300);
    EXPECT_EQ(count.offColour, 0);
}

TEST(VellisIcon, UnreadableDocumentPaintsNothing) {
    const QImage image = renderVellisIcon("<svg", 24, Qt::black);
    EXPECT_EQ(countPixels(image, Qt::black).painted, 0);
    EXPECT_EQ(image.size(), QSize(24, 24));
}

}  // namespace
}  // namespace vellis
