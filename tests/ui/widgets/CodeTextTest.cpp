#include "ui/theme/Theme.h"
#include "ui/widgets/CodeText.h"
#include "ui/widgets/CodeTheme.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace vellis {
namespace {

TextStyle codeStyle() {
    return VellisType::standard().mono.withSize(13).withLineHeight(1.5);
}

TEST(CodeText, LinesAreNeverWrapped) {
    const QString longLine = QString("x").repeated(400);
    CodeText one(longLine, codeStyle(), Qt::black);
    CodeText three("a\n" + longLine + "\n", codeStyle(), Qt::black);
    const QFontMetricsF metrics(codeStyle().font());
    EXPECT_GE(one.sizeHint().width(), metrics.horizontalAdvance(longLine));
    EXPECT_EQ(three.sizeHint().width(), one.sizeHint().width());
    EXPECT_EQ(three.sizeHint().height(), std::ceil(3 * codeStyle().lineSpacing()));
}

// Whether any pixel is close to the colour (antialiased glyph edges are not).
bool shows(const QImage& image, const QColor& color) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                    std::abs(pixel.blue() - color.blue()) <
                40)
                return true;
        }
    return false;
}

TEST(CodeText, DrawsEachSpanInItsTone) {
    const VellisColors colors = Theme::instance().current().colors;
    CodeText code("save(x) # done", codeStyle().withSize(40), colors.ink);
    code.resize(code.sizeHint());
    const CodeTheme theme(colors, codeStyle(), colors.ink);
    const QColor functionTitle = theme.look(CodeTone::FunctionTitle).color;
    EXPECT_FALSE(shows(code.grab().toImage(), functionTitle));
    code.setSpans({{"save", CodeTone::FunctionTitle}, {"(x) ", std::nullopt}, {"# done", CodeTone::Comment}});
    const QImage coloured = code.grab().toImage();
    EXPECT_TRUE(shows(coloured, functionTitle));
    EXPECT_TRUE(shows(coloured, theme.look(CodeTone::Comment).color));
}

}  // namespace
}  // namespace vellis
