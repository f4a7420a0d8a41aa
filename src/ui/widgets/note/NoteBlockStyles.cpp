#include "ui/widgets/note/NoteBlockStyles.h"

namespace vellis {

HeadingLook headingLook(int level, const VellisTheme& theme) {
    TextStyle style = theme.type.heading;
    switch (level) {
        case 1:
            style.size = 24;
            style.letterSpacing = 0.2;
            return {style, theme.colors.ink, 26};
        case 3:
            style.size = 16;
            style.letterSpacing = 0.5;
            return {style, theme.colors.muted, 18};
        case 4:
            style.size = 14.5;
            style.letterSpacing = 0.5;
            style.italic = true;
            return {style, theme.colors.muted, 15};
        default:
            return {style, theme.colors.ink, 24};
    }
}

TextStyle codeTextStyle(const VellisType& type) {
    TextStyle style = type.mono.withSize(noteblock::kCodeSize).withLineHeight(noteblock::kCodeLineHeight);
    style.letterSpacing = 0;
    return style;
}

}  // namespace vellis
