#include "ui/theme/VellisIcons.h"

#include "ui/theme/IconDocument.h"

namespace vellis {

namespace {

struct IconSource {
    const char* name;
    double strokeWidth;
    const char* body;
};

// Bodies on the 24 x 24 grid.
constexpr IconSource kIcons[] = {
    {"back", 1.5, "<path d=\"M15 5l-7 7 7 7\"/>"},
    {"pause", 1.7, "<path d=\"M9 5v14M15 5v14\"/>"},
    {"play", 1.5, "<path d=\"M8 5.5v13l11-6.5z\"/>"},
    {"history", 1.5,
     "<path d=\"M3 12a9 9 0 1 0 9-9 9.75 9.75 0 0 0-6.74 2.74L3 8\"/><path d=\"M3 3v5h5\"/><path d=\"M12 "
     "7v5l4 2\"/>"},
    {"close", 1.7, "<path d=\"M6 6l12 12M18 6L6 18\"/>"},
    {"paragraph", 1.5, "<path d=\"M4 6.5h16M4 10.5h16M4 14.5h16M4 18.5h9\"/>"},
    {"bulletList", 1.5,
     "<circle cx=\"5\" cy=\"7\" r=\"1\"/><circle cx=\"5\" cy=\"12\" r=\"1\"/><circle cx=\"5\" cy=\"17\" "
     "r=\"1\"/><path d=\"M9 7h11M9 12h11M9 17h8\"/>"},
    {"mic", 1.5,
     "<rect x=\"9\" y=\"3\" width=\"6\" height=\"11\" rx=\"3\"/><path d=\"M5.5 11a6.5 6.5 0 0 0 13 0M12 "
     "17.5V21M9 21h6\"/>"},
    {"trash", 1.5,
     "<path d=\"M5 7h14M10 7V4.5h4V7M6.5 7l.8 12a2 2 0 0 0 2 1.9h5.4a2 2 0 0 0 2-1.9l.8-12\"/><path d=\"M10 "
     "11v6M14 11v6\"/>"},
    {"arrowDown", 1.5, "<path d=\"M12 5v14M6 13l6 6 6-6\"/>"},
    {"chevron", 1.5, "<path d=\"M9 6l6 6-6 6\"/>"},
    {"folder", 1.5,
     "<path d=\"M4 7a1 1 0 0 1 1-1h3.5l2 2H19a1 1 0 0 1 1 1v9a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1z\"/>"},
    {"book", 1.5, "<rect x=\"6\" y=\"3\" width=\"12\" height=\"18\" rx=\"1.5\"/><path d=\"M9.5 3v18\"/>"},
    {"plus", 1.7, "<path d=\"M12 5v14M5 12h14\"/>"},
    {"file", 1.5,
     "<path d=\"M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z\"/><path d=\"M14 3v5h5\"/>"},
    {"move", 1.5,
     "<path d=\"M12 4v16M4 12h16M12 4l-2.5 2.5M12 4l2.5 2.5M12 20l-2.5-2.5M12 20l2.5-2.5M4 12l2.5-2.5M4 "
     "12l2.5 2.5M20 12l-2.5-2.5M20 12l-2.5 2.5\"/>"},
    {"copy", 1.5,
     "<rect x=\"8\" y=\"8\" width=\"12\" height=\"12\" rx=\"2\"/><path d=\"M16 8V6a2 2 0 0 0-2-2H6a2 2 0 0 "
     "0-2 2v8a2 2 0 0 0 2 2h2\"/>"},
    {"pen", 1.5, "<path d=\"M4 20.5l4.5-1L19 9a2.1 2.1 0 0 0-3-3L5.5 16.5z\"/><path d=\"M14.5 7.5l3 3\"/>"},
    {"reorder", 1.7, "<path d=\"M4 9h16M4 15h16\"/>"},
    {"layers", 1.5,
     "<path d=\"M12 3l8 4.5-8 4.5-8-4.5z\"/><path d=\"M4 12l8 4.5 8-4.5\"/><path d=\"M4 16.5l8 4.5 "
     "8-4.5\"/>"},
    {"arrowUp", 1.5, "<path d=\"M12 19V5M6 11l6-6 6 6\"/>"},
    {"sort", 1.5, "<path d=\"M7 5v14M7 19l-3-3M7 19l3-3M14 7h7M14 12h5M14 17h3\"/>"},
    {"settings", 1.5,
     "<path d=\"M12.22 2h-.44a2 2 0 0 0-2 2v.18a2 2 0 0 1-1 1.73l-.43.25a2 2 0 0 1-2 0l-.15-.08a2 2 0 0 "
     "0-2.73.73l-.22.38a2 2 0 0 0 .73 2.73l.15.1a2 2 0 0 1 1 1.72v.51a2 2 0 0 1-1 1.74l-.15.09a2 2 0 0 0-.73 "
     "2.73l.22.38a2 2 0 0 0 2.73.73l.15-.08a2 2 0 0 1 2 0l.43.25a2 2 0 0 1 1 1.73V20a2 2 0 0 0 2 2h.44a2 2 0 "
     "0 0 2-2v-.18a2 2 0 0 1 1-1.73l.43-.25a2 2 0 0 1 2 0l.15.08a2 2 0 0 0 2.73-.73l.22-.39a2 2 0 0 "
     "0-.73-2.73l-.15-.08a2 2 0 0 1-1-1.74v-.5a2 2 0 0 1 1-1.74l.15-.09a2 2 0 0 0 .73-2.73l-.22-.38a2 2 0 0 "
     "0-2.73-.73l-.15.08a2 2 0 0 1-2 0l-.43-.25a2 2 0 0 1-1-1.73V4a2 2 0 0 0-2-2z\"/><circle cx=\"12\" "
     "cy=\"12\" r=\"3\"/>"},
    {"help", 1.5,
     "<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M9.6 9.3a2.4 2.4 0 0 1 4.7.7c0 1.6-2.4 2-2.4 "
     "3.4\"/><path d=\"M12 17h.01\"/>"},
    {"quote", 1.5, "<path d=\"M6 6v12M10 9h9M10 13h9M10 17h5\"/>"},
    {"check", 1.7, "<path d=\"M5 12.5l4.5 4.5L19 6.5\"/>"},
    {"share", 1.5,
     "<path d=\"M12 15V4M8.5 7.5L12 4l3.5 3.5\"/><path d=\"M6 11H5a2 2 0 0 0-2 2v6a2 2 0 0 0 2 2h14a2 2 0 0 "
     "0 2-2v-6a2 2 0 0 0-2-2h-1\"/>"},
    {"chart", 1.5, "<path d=\"M5 20v-6M12 20V6M19 20v-9\"/>"},
    {"transcript", 1.5, "<path d=\"M5 7h14M5 11h14M5 15h9\"/>"},
    {"refresh", 1.5,
     "<path d=\"M21 12a9 9 0 1 1-9-9c2.52 0 4.93 1 6.74 2.74L21 8\"/><path d=\"M21 3v5h-5\"/>"},
    {"search", 1.5, "<circle cx=\"11\" cy=\"11\" r=\"6.5\"/><path d=\"M20 20l-3.6-3.6\"/>"},
    {"dots", 1.5,
     "<circle cx=\"5\" cy=\"12\" r=\"1.1\"/><circle cx=\"12\" cy=\"12\" r=\"1.1\"/><circle cx=\"19\" "
     "cy=\"12\" r=\"1.1\"/>"},
    {"cloudOff", 1.5,
     "<path d=\"m2 2 20 20\"/><path d=\"M5.78 5.78A7 7 0 0 0 9 19h8.5a4.5 4.5 0 0 0 1.31-.19\"/><path "
     "d=\"M21.53 16.5A4.5 4.5 0 0 0 17.5 10h-1.79A7 7 0 0 0 10 5.07\"/>"},
    {"pin", 1.5, "<path d=\"M9 4h6l-1 6 3 3H7l3-3-1-6zM12 16v4\"/>"},
    {"restore", 1.5, "<path d=\"M4 12a8 8 0 1 1 2.4 5.7\"/><path d=\"M4 12V7M4 12h5\"/>"},
    {"folderPlus", 1.5,
     "<path d=\"M4 7a1 1 0 0 1 1-1h3.5l2 2H19a1 1 0 0 1 1 1v9a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1z\"/><path "
     "d=\"M12 12v5M9.5 14.5h5\"/>"},
    {"download", 1.5, "<path d=\"M12 4v9M8.5 10l3.5 3.5L15.5 10\"/><path d=\"M5 19.5h14\"/>"},
    {"waveform", 1.7, "<path d=\"M4 10v4M8 6v12M12 9v6M16 4v16M20 10v4\"/>"},
    {"chevronDown", 1.5, "<path d=\"M6 9l6 6 6-6\"/>"},
    {"chevronUp", 1.5, "<path d=\"M6 15l6-6 6 6\"/>"},
};

const QList<VellisIcons::Entry>& built() {
    static const QList<VellisIcons::Entry> icons = [] {
        QList<VellisIcons::Entry> list;
        for (const auto& source : kIcons)
            list.append({QString::fromLatin1(source.name),
                         iconDocument(source.strokeWidth, QString::fromLatin1(source.body))});
        return list;
    }();
    return icons;
}

}  // namespace

const QList<VellisIcons::Entry>& VellisIcons::all() {
    return built();
}

const QString& VellisIcons::back() {
    return built()[0].svg;
}
const QString& VellisIcons::pause() {
    return built()[1].svg;
}
const QString& VellisIcons::play() {
    return built()[2].svg;
}
const QString& VellisIcons::history() {
    return built()[3].svg;
}
const QString& VellisIcons::close() {
    return built()[4].svg;
}
const QString& VellisIcons::paragraph() {
    return built()[5].svg;
}
const QString& VellisIcons::bulletList() {
    return built()[6].svg;
}
const QString& VellisIcons::mic() {
    return built()[7].svg;
}
const QString& VellisIcons::trash() {
    return built()[8].svg;
}
const QString& VellisIcons::arrowDown() {
    return built()[9].svg;
}
const QString& VellisIcons::chevron() {
    return built()[10].svg;
}
const QString& VellisIcons::folder() {
    return built()[11].svg;
}
const QString& VellisIcons::book() {
    return built()[12].svg;
}
const QString& VellisIcons::plus() {
    return built()[13].svg;
}
const QString& VellisIcons::file() {
    return built()[14].svg;
}
const QString& VellisIcons::move() {
    return built()[15].svg;
}
const QString& VellisIcons::copy() {
    return built()[16].svg;
}
const QString& VellisIcons::pen() {
    return built()[17].svg;
}
const QString& VellisIcons::reorder() {
    return built()[18].svg;
}
const QString& VellisIcons::layers() {
    return built()[19].svg;
}
const QString& VellisIcons::arrowUp() {
    return built()[20].svg;
}
const QString& VellisIcons::sort() {
    return built()[21].svg;
}
const QString& VellisIcons::settings() {
    return built()[22].svg;
}
const QString& VellisIcons::help() {
    return built()[23].svg;
}
const QString& VellisIcons::quote() {
    return built()[24].svg;
}
const QString& VellisIcons::check() {
    return built()[25].svg;
}
const QString& VellisIcons::share() {
    return built()[26].svg;
}
const QString& VellisIcons::chart() {
    return built()[27].svg;
}
const QString& VellisIcons::transcript() {
    return built()[28].svg;
}
const QString& VellisIcons::refresh() {
    return built()[29].svg;
}
const QString& VellisIcons::search() {
    return built()[30].svg;
}
const QString& VellisIcons::dots() {
    return built()[31].svg;
}
const QString& VellisIcons::cloudOff() {
    return built()[32].svg;
}
const QString& VellisIcons::pin() {
    return built()[33].svg;
}
const QString& VellisIcons::restore() {
    return built()[34].svg;
}
const QString& VellisIcons::folderPlus() {
    return built()[35].svg;
}
const QString& VellisIcons::download() {
    return built()[36].svg;
}
const QString& VellisIcons::waveform() {
    return built()[37].svg;
}
const QString& VellisIcons::chevronDown() {
    return built()[38].svg;
}
const QString& VellisIcons::chevronUp() {
    return built()[39].svg;
}

}  // namespace vellis
