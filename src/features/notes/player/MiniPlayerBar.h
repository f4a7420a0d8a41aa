#pragma once

#include "features/notes/player/AudioPlayerController.h"

#include <QWidget>

#include <memory>

namespace vellis {

class PlayerTextLine;
class PlayerIconButton;
class PlayerTextButton;

// The player's mini bar: a thin progress line over a 64 px row with play or pause, back 30 s,
// the title over the time (both open the full controls), a chevron that opens them too, and
// close. Only this bar repaints as the position moves.
class MiniPlayerBar : public QWidget {
    Q_OBJECT
public:
    explicit MiniPlayerBar(std::shared_ptr<AudioPlayerController> player, QWidget* parent = nullptr);

    // Share of the recording played, 0 to 1; 0 while the length is unknown.
    double progress() const;

    PlayerIconButton* playButton() const { return _play; }
    PlayerTextButton* backButton() const { return _back; }
    QWidget* titleArea() const { return _titleArea; }
    PlayerIconButton* expandButton() const { return _expand; }
    PlayerIconButton* closeButton() const { return _close; }
    QString timeText() const;

    // Progress line and row, without the shadow band.
    static int barHeight();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    std::shared_ptr<AudioPlayerController> _player;
    PlayerIconButton* _play;
    PlayerTextButton* _back;
    QWidget* _titleArea;
    PlayerTextLine* _title;
    PlayerTextLine* _time;
    PlayerIconButton* _expand;
    PlayerIconButton* _close;
};

}  // namespace vellis
