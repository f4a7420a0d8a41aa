#include "ui/theme/Theme.h"
#include "ui/theme/VellisTheme.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace vellis {
namespace {

struct ColorCase {
    const char* field;
    QColor VellisColors::*member;
    QRgb light;
    QRgb dark;
};

TEST(VellisColors, HoldTheFixedValuesOfBothBrightnesses) {
    const ColorCase cases[] = {
        {"paper", &VellisColors::paper, 0xF7F3EC, 0x16130F},
        {"surface", &VellisColors::surface, 0xFFFDF8, 0x211D18},
        {"ink", &VellisColors::ink, 0x1F1B16, 0xECE6DC},
        {"muted", &VellisColors::muted, 0x6B6258, 0x9A9082},
        {"accent", &VellisColors::accent, 0xC2772E, 0xE2964A},
        {"accentSoft", &VellisColors::accentSoft, 0xF0E4D2, 0x2C2519},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ((VellisColors::light().*c.member).rgba(),
                  qRgba(qRed(c.light), qGreen(c.light), qBlue(c.light), 255));
        EXPECT_EQ((VellisColors::dark().*c.member).rgba(),
                  qRgba(qRed(c.dark), qGreen(c.dark), qBlue(c.dark), 255));
    }
    EXPECT_EQ(VellisColors::destructive().rgba(), qRgba(0xB4, 0x50, 0x2A, 255));
}

TEST(VellisColors, HairlineIsTranslucentMutedSoItBlendsDifferentlyOnPaperAndSurface) {
    EXPECT_EQ(VellisColors::light().hairline.rgba(), qRgba(0x6B, 0x62, 0x58, 51));
    EXPECT_EQ(VellisColors::dark().hairline.rgba(), qRgba(0x9A, 0x90, 0x82, 61));
    for (const auto* set : {&VellisColors::light(), &VellisColors::dark()})
        EXPECT_NE(blendOver(set->paper, set->hairline), blendOver(set->surface, set->hairline));
}

TEST(VellisColors, LerpMovesEveryColourByTheSameFraction) {
    const auto& light = VellisColors::light();
    const auto& dark = VellisColors::dark();
    EXPECT_EQ(light.lerp(dark, 0.0), light);
    EXPECT_EQ(light.lerp(dark, 1.0), dark);
    const VellisColors half = light.lerp(dark, 0.5);
    // paper F7F3EC -> 16130F: each channel halfway, rounded.
    EXPECT_EQ(half.paper, QColor(0x87, 0x83, 0x7E));
    // hairline alpha moves too: 51 -> 61.
    EXPECT_EQ(half.hairline.alpha(), 56);
    EXPECT_EQ(half.ink, lerpColor(light.ink, dark.ink, 0.5));
}

TEST(VellisType, StylesCarryFamilySizeWeightSpacingAndLineHeight) {
    struct Case {
        const char* name;
        TextStyle expected;
        const TextStyle& actual;
    };
    const auto& t = VellisType::standard();
    const Case cases[] = {
        {"display", {"Newsreader", 32, 500, -0.5, 1.1}, t.display},
        {"title", {"Newsreader", 18.5, 500, -0.1, 1.25}, t.title},
        {"heading", {"Newsreader", 18, 600, 0.3, 1.3, true}, t.heading},
        {"body", {"Newsreader", 16.5, 400, 0, 1.62}, t.body},
        {"bodySmall", {"Newsreader", 14.5, 400, 0, 1.5}, t.bodySmall},
        {"ui", {"HankenGrotesk", 14, 500, 0, 1.4}, t.ui},
        {"uiStrong", {"HankenGrotesk", 13, 600, 0, 1.4}, t.uiStrong},
        {"label", {"HankenGrotesk", 11, 600, 1.6, 1.3}, t.label},
        {"mono", {"JetBrainsMono", 11, 400, 0.2, 1.3}, t.mono},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
    EXPECT_EQ(t.heading.font().capitalization(), QFont::SmallCaps);
    EXPECT_EQ(t.body.font().capitalization(), QFont::MixedCase);
}

TEST(VellisType, LerpInterpolatesNumbersOfEveryStyle) {
    VellisType larger = VellisType::standard();
    larger.body.size = 20.5;
    larger.label.letterSpacing = 2.6;
    const VellisType half = VellisType::standard().lerp(larger, 0.5);
    EXPECT_DOUBLE_EQ(half.body.size, 18.5);
    EXPECT_DOUBLE_EQ(half.label.letterSpacing, 2.1);
    EXPECT_EQ(half.title, VellisType::standard().title);
}

TEST(VellisTheme, SpacingAndMotionStayFixedWhileColoursMove) {
    const VellisTheme light = buildVellisTheme(Brightness::Light);
    const VellisTheme dark = buildVellisTheme(Brightness::Dark);
    const VellisTheme mid = light.lerp(dark, 0.3);
    EXPECT_EQ(mid.space, VellisSpacing::standard());
    EXPECT_EQ(mid.motion, VellisMotion::standard());
    EXPECT_EQ(mid.colors, light.colors.lerp(dark.colors, 0.3));

    const VellisSpacing& s = mid.space;
    EXPECT_EQ((std::array{s.xs, s.sm, s.md, s.lg, s.xl, s.radius, s.radiusLarge}),
              (std::array{4.0, 8.0, 12.0, 16.0, 24.0, 14.0, 22.0}));
    EXPECT_EQ(mid.motion.durationMs, 260);
}

TEST(VellisMotion, CurveIsTheCubicBezierThroughItsControlPoints) {
    const QEasingCurve curve = VellisMotion::standard().curve();
    EXPECT_DOUBLE_EQ(curve.valueForProgress(0.0), 0.0);
    EXPECT_NEAR(curve.valueForProgress(1.0), 1.0, 1e-9);
    // A strong ease-out: most of the way is covered early.
    EXPECT_GT(curve.valueForProgress(0.25), 0.7);
    EXPECT_LT(curve.valueForProgress(0.25), 0.95);
}

TEST(VellisTheme, DarkToastIsSurfaceLiftedByFivePercentInk) {
    const VellisTheme light = buildVellisTheme(Brightness::Light);
    const VellisTheme dark = buildVellisTheme(Brightness::Dark);
    EXPECT_EQ(light.toast.background, light.colors.surface);
    EXPECT_NE(dark.toast.background, dark.colors.surface);
    // 211D18 with 5 % of ECE6DC over it.
    EXPECT_EQ(dark.toast.background, QColor(0x2B, 0x27, 0x22));
    EXPECT_EQ(dark.toast.actionColor, dark.colors.accent);
    EXPECT_EQ(dark.toast.borderColor, dark.colors.hairline);
    EXPECT_EQ(dark.toast.insets, QMarginsF(16, 5, 16, 16));
    EXPECT_EQ(light.pressHighlight, withAlpha(light.colors.accent, 0.07));
}

TEST(VellisTheme, PaletteGivesStockWidgetsTheTokenColours) {
    const VellisTheme dark = buildVellisTheme(Brightness::Dark);
    const QPalette palette = vellisPalette(dark);
    EXPECT_EQ(palette.color(QPalette::Window), dark.colors.paper);
    EXPECT_EQ(palette.color(QPalette::Base), dark.colors.surface);
    EXPECT_EQ(palette.color(QPalette::Text), dark.colors.ink);
    EXPECT_EQ(palette.color(QPalette::Highlight), dark.colors.accent);
    EXPECT_EQ(palette.color(QPalette::HighlightedText), dark.colors.paper);
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), dark.colors.muted);
}

TEST(Theme, PinnedWidgetsKeepTheirBrightnessWhateverTheAmbientTheme) {
    Theme& theme = Theme::instance();
    theme.setBrightness(Brightness::Light, false);
    QWidget pinned;
    Theme::pinBrightness(&pinned, Brightness::Dark);
    QWidget child(&pinned);
    QWidget loose;
    EXPECT_EQ(colors(&child), VellisColors::dark());
    EXPECT_EQ(colors(&loose), VellisColors::light());
}

TEST(Theme, ChangingBrightnessNotifiesAndEndsOnTheTargetTheme) {
    Theme& theme = Theme::instance();
    theme.setBrightness(Brightness::Light, false);
    QSignalSpy spy(&theme, &Theme::changed);
    theme.setBrightness(Brightness::Dark, false);
    EXPECT_GE(spy.count(), 1);
    EXPECT_EQ(theme.current(), buildVellisTheme(Brightness::Dark));
    theme.setBrightness(Brightness::Light, false);
}

TEST(Theme, AnimatedSwitchPassesThroughMixedColoursWithFixedSpacingAndMotion) {
    Theme& theme = Theme::instance();
    theme.setBrightness(Brightness::Light, false);
    bool sawMixed = false;
    bool layoutStayedFixed = true;
    QObject::connect(&theme, &Theme::changed, &theme, [&] {
        const VellisTheme& now = theme.current();
        sawMixed |=
            now.colors.paper != VellisColors::light().paper && now.colors.paper != VellisColors::dark().paper;
        layoutStayedFixed &= now.space == VellisSpacing::standard() && now.motion == VellisMotion::standard();
    });
    theme.setBrightness(Brightness::Dark, true);
    EXPECT_NE(theme.current().colors, VellisColors::dark()) << "the switch is not instant";
    EXPECT_TRUE(QTest::qWaitFor([&] { return theme.current() == buildVellisTheme(Brightness::Dark); }, 5000));
    QObject::disconnect(&theme, &Theme::changed, &theme, nullptr);
    EXPECT_TRUE(sawMixed);
    EXPECT_TRUE(layoutStayedFixed);
    theme.setBrightness(Brightness::Light, false);
}

}  // namespace
}  // namespace vellis
