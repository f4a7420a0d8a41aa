#pragma once

#include "platform/player/AudioBackend.h"
#include "platform/player/PendingLoad.h"

#include <QUrl>

#include <memory>
#include <optional>

class QAudioOutput;
class QMediaPlayer;

namespace vellis {

// The platform player through Qt Multimedia: a media player feeding the default audio output.
class QtAudioBackend final : public AudioBackend {
    Q_OBJECT
public:
    QtAudioBackend();
    ~QtAudioBackend() override;

    QCoro::Task<> load(const QString& path) override;
    void play() override;
    void pause() override;
    void seek(Millis position) override;
    void setSpeed(double speed) override;
    void stop() override;

private:
    // The load itself, holding its own copy of the path (the interface passes a reference).
    QCoro::Task<> loadFile(QString path);
    QMediaPlayer& player();
    void settle(bool interrupted, std::optional<QString> error = std::nullopt);
    void onMediaStatus();

    std::unique_ptr<QAudioOutput> _output;
    std::unique_ptr<QMediaPlayer> _player;
    std::shared_ptr<PendingLoad> _pending;
};

// Which Qt Multimedia backend plays recordings: FFmpeg, which this program already depends on
// and which decodes its ".m4a" recordings without further system packages. Call before the
// application object exists; a backend named in QT_MEDIA_BACKEND is kept.
void selectMediaBackend();

}  // namespace vellis
