#pragma once

#include "base/framework/Provider.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace vellis {

// The app-wide layers stacked above every route, bottom to top after the routes: the audio
// player, the capture mini bar, the database-recovery gate, the boot splash and the window
// chrome. Each subsystem registers its own layer; until then a layer that shows nothing and
// lets every click through stands in.
struct RootOverlays {
    using Factory = std::function<QWidget*(QWidget* parent)>;
    Factory audioPlayer;
    Factory captureMiniBar;
    Factory dbRecoveryGate;
    Factory bootSplash;
};

// A layer that draws nothing and takes no input; also the window chrome of this platform.
class EmptyOverlay : public QWidget {
    Q_OBJECT

public:
    explicit EmptyOverlay(const QString& name, QWidget* parent = nullptr);
};

std::shared_ptr<RootOverlays> standInOverlays();

inline const Provider<RootOverlays> rootOverlaysProvider{"rootOverlays",
                                                         [](Ref&) { return standInOverlays(); }};

}  // namespace vellis
