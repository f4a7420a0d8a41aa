#pragma once

#include "features/notes/player/AudioPlayerController.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace vellis {

// The application-wide player layer above every route: nothing while no recording is loaded,
// otherwise the mini bar or the full controls along the bottom edge of the window. It changes
// only when whether a recording is loaded or whether the controls are expanded changes; clicks
// outside the bar reach the views below.
class AudioPlayerOverlay : public QWidget {
    Q_OBJECT
public:
    explicit AudioPlayerOverlay(std::shared_ptr<AudioPlayerController> player, QWidget* parent = nullptr);

    // The bar shown now, if any.
    QWidget* bar() const { return _bar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Shown {
        bool hasNote;
        bool expanded;
        bool operator==(const Shown&) const = default;
    };

    void follow();
    void place();

    std::shared_ptr<AudioPlayerController> _player;
    std::optional<Shown> _shown;
    QPointer<QWidget> _bar;
};

}  // namespace vellis
