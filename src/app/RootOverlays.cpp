#include "app/RootOverlays.h"

#include "core/widgets/BootSplash.h"

namespace vellis {

EmptyOverlay::EmptyOverlay(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

std::shared_ptr<RootOverlays> standInOverlays() {
    const auto named = [](const char* name) {
        return [name](QWidget* parent) -> QWidget* {
            return new EmptyOverlay(QString::fromLatin1(name), parent);
        };
    };
    auto overlays = std::make_shared<RootOverlays>();
    overlays->audioPlayer = named("AudioPlayerOverlay");
    overlays->captureMiniBar = named("CaptureMiniBar");
    overlays->dbRecoveryGate = named("DbRecoveryGate");
    overlays->bootSplash = named("BootSplash");
    return overlays;
}

std::shared_ptr<RootOverlays> appOverlays() {
    auto overlays = standInOverlays();
    // Until the note store reports its opening, the splash leaves at its time limit.
    overlays->bootSplash = [](QWidget* parent) -> QWidget* {
        return new BootSplash(parent, QtTimerFactory::instance());
    };
    return overlays;
}

}  // namespace vellis
