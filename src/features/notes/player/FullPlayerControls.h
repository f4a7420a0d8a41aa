#pragma once

#include "features/notes/player/AudioPlayerController.h"

#include <QWidget>

#include <memory>
#include <optional>

class QSlider;

namespace vellis {

class PlayerTextLine;
class PlayerIconButton;
class PlayerTextButton;

// The player's full controls: the title with speed, collapse and close; a slider that moves
// playback only when a drag ends; the time at the slider and the length; and the skips around a
// large play or pause button.
class FullPlayerControls : public QWidget {
    Q_OBJECT
public:
    explicit FullPlayerControls(std::shared_ptr<AudioPlayerController> player, QWidget* parent = nullptr);

    QSlider* slider() const { return _slider; }
    PlayerTextButton* speedButton() const { return _speed; }
    PlayerIconButton* collapseButton() const { return _collapse; }
    PlayerIconButton* closeButton() const { return _close; }
    PlayerIconButton* playButton() const { return _play; }
    // The skips, in the order shown: −1m, −30s, +30s, +1m.
    const QList<PlayerTextButton*>& skipButtons() const { return _skips; }
    QString positionText() const;
    QString durationText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void showSliderValue();
    void styleSlider();

    std::shared_ptr<AudioPlayerController> _player;
    PlayerTextLine* _title;
    PlayerTextButton* _speed;
    PlayerIconButton* _collapse;
    PlayerIconButton* _close;
    QSlider* _slider;
    PlayerTextLine* _position;
    PlayerTextLine* _duration;
    PlayerIconButton* _play;
    QList<PlayerTextButton*> _skips;
    std::optional<double> _dragValue;  // milliseconds, while the slider is dragged
};

}  // namespace vellis
