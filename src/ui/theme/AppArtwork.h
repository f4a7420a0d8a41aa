#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace vellis {

// The program's own artwork, rendered from the drawings under assets/icon at build time and
// compiled in as resources.
class AppArtwork {
public:
    // Centred on the boot splash at 264 x 264 logical pixels; drawn at twice that.
    static inline const char* const splashImage = ":/assets/icon/vellis_splash.png";
    // The icon at its largest size; the now-playing display shows it as the artwork.
    static inline const char* const iconImage = ":/assets/icon/vellis_icon.png";

    // The icon in every size it is drawn in, for windows and the task switcher.
    static QIcon appIcon();

    // One of these PNG drawings, read by the built-in reader. Left to guess the format, Qt loads
    // every image plugin (and their libraries) to ask each one, before the first frame.
    static QImage image(const QString& path);

    // The name the desktop knows the program by: its desktop entry, icon and metainfo are named
    // after it, and on Wayland the window is matched to its entry (and so to its icon) by it.
    static QString desktopId();
};

}  // namespace vellis
