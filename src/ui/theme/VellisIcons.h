#pragma once

#include <QList>
#include <QString>

namespace vellis {

// The forty line icons. Each accessor returns the complete SVG document of one icon (24 x 24,
// stroked in currentColor), built once on first use; VellisIcon paints one in a given colour.
class VellisIcons {
public:
    static const QString& back();
    static const QString& pause();
    static const QString& play();
    static const QString& history();
    static const QString& close();
    static const QString& paragraph();
    static const QString& bulletList();
    static const QString& mic();
    static const QString& trash();
    static const QString& arrowDown();
    static const QString& chevron();
    static const QString& folder();
    static const QString& book();
    static const QString& plus();
    static const QString& file();
    static const QString& move();
    static const QString& copy();
    static const QString& pen();
    static const QString& reorder();
    static const QString& layers();
    static const QString& arrowUp();
    static const QString& sort();
    static const QString& settings();
    static const QString& help();
    static const QString& quote();
    static const QString& check();
    static const QString& share();
    static const QString& chart();
    static const QString& transcript();
    static const QString& refresh();
    static const QString& search();
    static const QString& dots();
    static const QString& cloudOff();
    static const QString& pin();
    static const QString& restore();
    static const QString& folderPlus();
    static const QString& download();
    static const QString& waveform();
    static const QString& chevronDown();
    static const QString& chevronUp();

    struct Entry {
        QString name;
        QString svg;
    };
    // Every icon in a fixed order, for pickers and checks.
    static const QList<Entry>& all();
};

}  // namespace vellis
