#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace vellis {

// The three families the text styles name, and where their files come from: Newsreader and
// Hanken Grotesk are fetched at set-up into a font folder next to the build and installed with
// the program, JetBrains Mono is a system package. A family that cannot be loaded falls back to the system
// serif, sans or monospace face; nothing here ever fails.
class VellisFonts {
public:
    // Registers every .woff/.ttf/.otf file of the first font folder found (see fontFolders())
    // with the application font database, once per run; the ambient Theme does this when it is
    // first used. Returns the families that were added.
    static QStringList registerBundledFonts();
    static QStringList registerFontsIn(const QString& folder);
    // The folder registerBundledFonts() took the fonts from; empty when it found none.
    static QString bundledFontFolder();

    // Where bundled fonts are looked for, in order: $VELLIS_FONT_DIR, "fonts" beside the
    // executable, the installed font folder (share/vellis/fonts beside the bin/ the executable was
    // installed in), then third_party/fonts of the checkout the build folder sits in.
    static QStringList fontFolders();

    // The installed family names a style's family resolves to, best first.
    static QStringList familiesFor(const QString& styleFamily);
    static QFont::StyleHint styleHintFor(const QString& styleFamily);
    // Whether the style family's own face is installed (not a fallback).
    static bool isAvailable(const QString& styleFamily);

    static double logicalDpi();
};

}  // namespace vellis
