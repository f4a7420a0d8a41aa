#include "app/RootOverlays.h"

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

}  // namespace vellis
