#pragma once

#include "ui/theme/VellisTheme.h"

namespace vellis {

// The sizes and spaces of the note body that the theme tokens do not carry.
namespace noteblock {

constexpr double kHeadingSpaceBelow = 7;
constexpr double kParagraphSpaceBelow = 16;
constexpr double kListIndentStep = 18;
constexpr double kListMarkerGap = 10;
constexpr double kListSpaceBelow = 5;
constexpr double kTaskBoxSize = 18;
constexpr double kTaskBoxTop = 3;
constexpr double kTaskBoxRadius = 5;
constexpr double kTaskBoxBorder = 1.5;
constexpr double kTaskUntickedBorderOpacity = 0.6;
constexpr double kTaskCheckSize = 13;
constexpr double kQuoteBarWidth = 2;
constexpr double kQuoteBarGap = 16;
constexpr double kQuoteJoinInset = 6;
constexpr double kQuoteSpaceBelow = 16;
constexpr double kCodeSpaceAbove = 4;
constexpr double kCodeSpaceBelow = 16;
constexpr double kCodeRadius = 10;
constexpr double kCodeInset = 14;
constexpr double kCodeLabelTop = 10;
constexpr double kCodeSize = 13;
constexpr double kCodeLineHeight = 1.5;
constexpr double kDividerWidth = 64;
constexpr double kDividerHeight = 2;
constexpr double kDividerSpace = 16;
constexpr double kDividerPeakOpacity = 0.7;

}  // namespace noteblock

// A heading's look at its level (1 to 4): style, colour and space above.
struct HeadingLook {
    TextStyle style;
    QColor color;
    double spaceAbove = 0;
};
HeadingLook headingLook(int level, const VellisTheme& theme);

// The code text style: `mono` at 13, line height 1.5, no letter spacing.
TextStyle codeTextStyle(const VellisType& type);

}  // namespace vellis
