#include "features/notes/player/AudioPlayerOverlay.h"

#include "features/notes/player/FullPlayerControls.h"
#include "features/notes/player/MiniPlayerBar.h"

namespace vellis {

AudioPlayerOverlay::AudioPlayerOverlay(std::shared_ptr<AudioPlayerController> player, QWidget* parent)
    : QWidget(parent), _player(std::move(player)) {
    setObjectName(QStringLiteral("AudioPlayerOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    connect(_player.get(), &StateNotifier::changed, this, &AudioPlayerOverlay::follow);
    follow();
}

void AudioPlayerOverlay::follow() {
    const Shown now{_player->state().id.has_value(), _player->state().expanded};
    if (_shown == now) return;
    _shown = now;
    delete _bar;
    if (now.hasNote) {
        if (now.expanded)
            _bar = new FullPlayerControls(_player, this);
        else
            _bar = new MiniPlayerBar(_player, this);
        _bar->show();
    }
    place();
}

void AudioPlayerOverlay::place() {
    if (!_bar) {
        clearMask();
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        return;
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    const int height = qBound(_bar->minimumHeight(), _bar->sizeHint().height(), _bar->maximumHeight());
    _bar->setGeometry(0, qMax(0, this->height() - height), width(), height);
    // Only the bar takes clicks; the rest of the window stays with the views below.
    setMask(_bar->geometry());
}

void AudioPlayerOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

}  // namespace vellis
