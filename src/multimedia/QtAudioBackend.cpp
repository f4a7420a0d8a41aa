#include "multimedia/QtAudioBackend.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace vellis {

QtAudioBackend::QtAudioBackend() = default;

// Made on the first load: the program starts, and capture closes the player, without touching
// the media framework.
QMediaPlayer& QtAudioBackend::player() {
    if (_player) return *_player;
    _output = std::make_unique<QAudioOutput>();
    _player = std::make_unique<QMediaPlayer>();
    _player->setAudioOutput(_output.get());
    connect(_player.get(), &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                emit playingChanged(state == QMediaPlayer::PlayingState);
            });
    connect(_player.get(), &QMediaPlayer::positionChanged, this,
            [this](qint64 position) { emit positionChanged(Millis(position)); });
    connect(_player.get(), &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        // The player reports 0 while the length is unknown.
        if (duration > 0) emit durationChanged(Millis(duration));
    });
    connect(_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this] { onMediaStatus(); });
    connect(_player.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& message) {
                if (_pending && _player->source() != _pending->source) return;
                settle(false,
                       message.isEmpty() ? QStringLiteral("The recording could not be played.") : message);
            });
    return *_player;
}

QtAudioBackend::~QtAudioBackend() {
    settle(true);
    if (_player) _player->disconnect(this);
}

void QtAudioBackend::settle(bool interrupted, std::optional<QString> error) {
    PendingLoad::settle(_pending, interrupted, std::move(error));
}

void QtAudioBackend::onMediaStatus() {
    // A report about the source being replaced says nothing about the new one.
    if (_pending && _player->source() != _pending->source &&
        _player->mediaStatus() != QMediaPlayer::EndOfMedia)
        return;
    switch (_player->mediaStatus()) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
            settle(false);
            break;
        case QMediaPlayer::InvalidMedia:
            settle(false, _player->errorString().isEmpty()
                              ? QStringLiteral("The recording could not be opened.")
                              : _player->errorString());
            break;
        case QMediaPlayer::EndOfMedia:
            emit completed();
            break;
        default:
            break;
    }
}

QCoro::Task<> QtAudioBackend::load(const QString& path) {
    return loadFile(path);
}

QCoro::Task<> QtAudioBackend::loadFile(QString path) {
    settle(true);
    auto pending = std::make_shared<PendingLoad>();
    _pending = pending;
    const QFileInfo file(path);
    if (!file.isFile()) throw AudioPlaybackError(QStringLiteral("The recording file is missing: ") + path);
    if (file.size() == 0) throw AudioPlaybackError(QStringLiteral("The recording file is empty: ") + path);
    pending->source = QUrl::fromLocalFile(file.absoluteFilePath());
    // The player ignores the source it already has; loading it again starts from a clean slate.
    if (player().source() == pending->source) _player->setSource(QUrl());
    _player->setSource(pending->source);
    // The player may settle inside setSource; otherwise wait for its report.
    co_await LoadSettled(pending);
    if (pending->interrupted) throw AudioLoadInterrupted(QStringLiteral("A newer recording was loaded."));
    if (pending->error) throw AudioPlaybackError(*pending->error);
}

void QtAudioBackend::play() {
    if (_player) _player->play();
}

void QtAudioBackend::pause() {
    if (_player) _player->pause();
}

void QtAudioBackend::seek(Millis position) {
    if (_player) _player->setPosition(position.count());
}

void QtAudioBackend::setSpeed(double speed) {
    if (_player) _player->setPlaybackRate(speed);
}

void QtAudioBackend::stop() {
    settle(true);
    if (!_player) return;
    _player->stop();
    _player->setSource(QUrl());
}

void selectMediaBackend() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

}  // namespace vellis
