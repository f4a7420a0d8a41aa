#include "features/notes/player/AudioPlayerController.h"

#include "base/framework/EventLog.h"
#include "features/notes/player/AudioPlayerTexts.h"

#include <algorithm>

namespace vellis {

AudioPlayerController::AudioPlayerController(std::unique_ptr<AudioBackend> backend,
                                             std::shared_ptr<NowPlayingSink> nowPlaying,
                                             std::shared_ptr<PlayerArtwork> artwork, EventLog& log)
    : _backend(std::move(backend)),
      _nowPlaying(std::move(nowPlaying)),
      _artwork(std::move(artwork)),
      _log(log) {
    // A player with nothing loaded has nothing to report: late reports of a closed recording
    // leave the closed state alone.
    connect(_backend.get(), &AudioBackend::playingChanged, this, [this](bool playing) {
        if (state().id) setState(state().withPlaying(playing));
    });
    connect(_backend.get(), &AudioBackend::positionChanged, this, [this](Millis position) {
        if (state().id) setState(state().withPosition(position));
    });
    connect(_backend.get(), &AudioBackend::durationChanged, this, [this](Millis duration) {
        if (state().id) setState(state().withDuration(duration));
    });
    // The end pauses at the start, so the recording stays loaded.
    connect(_backend.get(), &AudioBackend::completed, this, [this] {
        if (!state().id) return;
        _backend->pause();
        _backend->seek(Millis(0));
    });
}

AudioPlayerController::~AudioPlayerController() {
    _backend->disconnect(this);
}

bool AudioPlayerController::holds(const QString& noteId, const QString& path) const {
    return state().id == noteId && state().path == path;
}

QCoro::Task<bool> AudioPlayerController::playNote(QString noteId, QString title, QString path) {
    auto self = shared_from_this();
    const bool resume = holds(noteId, path);
    // A resume leaves a load still under way in charge of the player.
    const quint64 token = resume ? _loadToken : ++_loadToken;
    std::exception_ptr failure;
    try {
        if (resume) {
            _backend->play();
            co_return true;
        }
        AudioPlayerState next;
        next.id = noteId;
        next.title = title;
        next.path = path;
        next.expanded = state().expanded;
        next.speed = state().speed;
        setState(next);

        const std::optional<QUrl> artwork = _artwork ? _artwork->fileUrl() : std::nullopt;
        _nowPlaying->show({noteId, title.isEmpty() ? playertexts::untitledRecording : title,
                           playertexts::nowPlayingAlbum, artwork});
        co_await _backend->load(path);
        // Overtaken while loading: the newer call owns the player now.
        if (token != _loadToken || !holds(noteId, path)) co_return true;
        _backend->setSpeed(state().speed);
        _backend->play();
        co_return true;
    } catch (const AudioLoadInterrupted&) {
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (token != _loadToken || !holds(noteId, path)) co_return true;
    _log.error(playertexts::playFailedEvent, failure);
    co_await close();
    co_return false;
}

void AudioPlayerController::togglePlay() {
    if (state().playing) {
        _backend->pause();
        return;
    }
    if (state().duration > Millis(0) && state().position >= state().duration) _backend->seek(Millis(0));
    _backend->play();
}

void AudioPlayerController::seek(Millis target) {
    target = std::max(target, Millis(0));
    if (state().duration > Millis(0)) target = std::min(target, state().duration);
    setState(state().withPosition(target));
    _backend->seek(target);
}

void AudioPlayerController::seekBy(Millis delta) {
    seek(state().position + delta);
}

void AudioPlayerController::cycleSpeed() {
    const auto current = std::find(speedCycle.begin(), speedCycle.end(), state().speed);
    const double next =
        current == speedCycle.end() || current + 1 == speedCycle.end() ? speedCycle.front() : *(current + 1);
    setState(state().withSpeed(next));
    _backend->setSpeed(next);
}

void AudioPlayerController::setExpanded(bool expanded) {
    setState(state().withExpanded(expanded));
}

QCoro::Task<> AudioPlayerController::close() {
    closeNow();
    co_return;
}

void AudioPlayerController::closeNow() {
    ++_loadToken;
    setState(AudioPlayerState{});
    try {
        _backend->stop();
    } catch (...) {
        // A player that fails to stop is closed all the same.
    }
    _nowPlaying->clear();
}

}  // namespace vellis
