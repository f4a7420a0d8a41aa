#include "ui/theme/VellisType.h"

namespace vellis {

namespace {

constexpr const char* kSerif = "Newsreader";
constexpr const char* kSans = "HankenGrotesk";
constexpr const char* kMono = "JetBrainsMono";

TextStyle style(const char* family, double size, int weight, double letterSpacing, double lineHeight,
                bool smallCaps = false) {
    return TextStyle{QString::fromLatin1(family), size, weight, letterSpacing, lineHeight, smallCaps, false};
}

}  // namespace

const VellisType& VellisType::standard() {
    static const VellisType type{
        style(kSerif, 32, 500, -0.5, 1.1),       // display
        style(kSerif, 18.5, 500, -0.1, 1.25),    // title
        style(kSerif, 18, 600, 0.3, 1.3, true),  // heading
        style(kSerif, 16.5, 400, 0, 1.62),       // body
        style(kSerif, 14.5, 400, 0, 1.5),        // bodySmall
        style(kSans, 14, 500, 0, 1.4),           // ui
        style(kSans, 13, 600, 0, 1.4),           // uiStrong
        style(kSans, 11, 600, 1.6, 1.3),         // label
        style(kMono, 11, 400, 0.2, 1.3),         // mono
    };
    return type;
}

VellisType VellisType::lerp(const VellisType& other, double t) const {
    return {
        display.lerp(other.display, t),   title.lerp(other.title, t),         heading.lerp(other.heading, t),
        body.lerp(other.body, t),         bodySmall.lerp(other.bodySmall, t), ui.lerp(other.ui, t),
        uiStrong.lerp(other.uiStrong, t), label.lerp(other.label, t),         mono.lerp(other.mono, t)};
}

}  // namespace vellis
