#pragma once

#include "features/capture/view/MiniBarContent.h"

#include <QAbstractButton>
#include <QWidget>

#include <memory>
#include <optional>

namespace vellis {

class AudioPlayerController;
class CaptureController;
class ProviderContainer;

namespace minibar {

// The recording variant: a dot, "Recording" or "Paused" over the elapsed time, pause or resume,
// and stop. A tap on the text brings the capture view back.
class RecordingBar : public QWidget {
    Q_OBJECT
public:
    explicit RecordingBar(QWidget* parent = nullptr);
    void setContent(const RecordingBarContent& content);
    const RecordingBarContent& content() const { return _content; }
    QString title() const;
    QString detail() const;
    QRect textRect() const;

signals:
    void reopenRequested();
    void pauseToggled();
    void stopRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RecordingBarContent _content;
    QAbstractButton* _pause;
    QAbstractButton* _stop;
};

// The processing variant: a spinner, "Creating your note…" over the stage, and a chevron; a tap
// anywhere brings the capture view back.
class ProcessingBar : public QWidget {
    Q_OBJECT
public:
    explicit ProcessingBar(QWidget* parent = nullptr);
    void setContent(const ProcessingBarContent& content);
    const ProcessingBarContent& content() const { return _content; }
    QString title() const;
    QString detail() const;

signals:
    void reopenRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ProcessingBarContent _content;
    QWidget* _spinner;
    QAbstractButton* _open;
};

}  // namespace minibar

// The bar along the bottom of the window that stands for a capture whose view is not on screen.
// It is a layer over the whole window, like the root view's other layers, but takes clicks only
// on the bar itself: everywhere else they reach the page below.
class CaptureMiniBar : public QWidget {
    Q_OBJECT
public:
    explicit CaptureMiniBar(ProviderContainer& container, QWidget* parent = nullptr);
    ~CaptureMiniBar() override;

    bool isBarShown() const { return _shown; }
    // The bar in the layer's coordinates; empty while hidden.
    QRect barRect() const;
    minibar::RecordingBar* recordingBar() const { return _recording; }
    minibar::ProcessingBar* processingBar() const { return _processing; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void place();
    void reopenCapture();

    ProviderContainer& _container;
    std::shared_ptr<CaptureController> _capture;
    std::shared_ptr<AudioPlayerController> _player;
    minibar::RecordingBar* _recording;
    minibar::ProcessingBar* _processing;
    bool _shown = false;
};

}  // namespace vellis
