#include "features/account/pages/EyeIcons.h"

#include "ui/theme/IconDocument.h"

namespace vellis {

const QString& openEyeIcon() {
    static const QString icon = iconDocument(
        1.5,
        QStringLiteral("<path d=\"M2.5 12s3.5-6.5 9.5-6.5 9.5 6.5 9.5 6.5-3.5 6.5-9.5 6.5S2.5 12 2.5 12z\"/>"
                       "<circle cx=\"12\" cy=\"12\" r=\"3\"/>"));
    return icon;
}

const QString& crossedEyeIcon() {
    static const QString icon = iconDocument(
        1.5,
        QStringLiteral("<path d=\"M2.5 12s3.5-6.5 9.5-6.5 9.5 6.5 9.5 6.5-3.5 6.5-9.5 6.5S2.5 12 2.5 12z\"/>"
                       "<circle cx=\"12\" cy=\"12\" r=\"3\"/><path d=\"M4 4l16 16\"/>"));
    return icon;
}

}  // namespace vellis
