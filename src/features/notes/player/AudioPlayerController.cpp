#include "features/notes/player/AudioPlayerController.h"

#include "base/framework/EventLog.h"
#include "features/notes/player/AudioPlayerTexts.h"

#include <algorithm>

namespace vellis {
namespace {

constexpr double slowestSpeed =
    *std::min_element(AudioPlayerController::speedCycle.begin(), AudioPlayerController::speedCycle.end());
constexpr double fastestSpeed =
    *std::max_element(AudioPlayerController::speedCycle.begin(), AudioPlayerController::speedCycle.end());

}  // namespace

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
        _nowPlaying->seeked(Millis(0));
    });
    connect(this, &StateNotifier::changed, this, [this] { _nowPlaying->publish(nowPlayingState()); });
    _nowPlaying->attach(*this);
    _nowPlaying->publish(nowPlayingState());
}

AudioPlayerController::~AudioPlayerController() {
    _nowPlaying->detach(*this);
    _backend->disconnect(this);
}

NowPlayingState AudioPlayerController::nowPlayingState() const {
    NowPlayingState shown;
    if (state().id) {
        shown.item = NowPlayingItem{*state().id,
                                    state().title.isEmpty() ? playertexts::untitledRecording : state().title,
                                    playertexts::nowPlayingAlbum, _artworkUrl};
    }
    shown.playing = state().playing;
    shown.duration = state().duration;
    shown.rate = state().speed;
    shown.minimumRate = slowestSpeed;
    shown.maximumRate = fastestSpeed;
    return shown;
}

bool AudioPlayerController::holds(const QString& noteId, const QString& path) const {
    return state().id == noteId && state().path == path;
}

QCoro::Task<bool> AudioPlayerController::playNote(QString noteId, QString title, QString path) {
    auto self = shared_from_this();
    const bool resume = holds(noteId, path);
    // A resume leaves a load still under way in charge of the player.
    const quint64 token = resume ? _loadToken : ++_loadToken;
    try {
        if (resume) {
            _backend->play();
            co_return true;
        }
        // Taken first, so the display shows the new item with its artwork in one change.
        _artworkUrl = _artwork ? _artwork->fileUrl() : std::nullopt;
        AudioPlayerState next;
        next.id = noteId;
        next.title = title;
        next.path = path;
        next.expanded = state().expanded;
        next.speed = state().speed;
        setState(next);

        co_await _backend->load(path);
        // Overtaken while loading: the newer call owns the player now.
        if (token != _loadToken || !holds(noteId, path)) co_return true;
        _backend->setSpeed(state().speed);
        _backend->play();
        co_return true;
    } catch (const AudioLoadInterrupted&) {
        co_return true;
    } catch (const std::exception& error) {
        if (token != _loadToken || !holds(noteId, path)) co_return true;
        _log.error(playertexts::playFailedEvent, error);
    }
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
    _nowPlaying->seeked(target);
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
    _artworkUrl.reset();
    setState(AudioPlayerState{});
    try {
        _backend->stop();
    } catch (...) {
        // A player that fails to stop is closed all the same.
    }
}

void AudioPlayerController::play() {
    if (state().id && !state().playing) togglePlay();
}

void AudioPlayerController::pause() {
    if (state().id && state().playing) _backend->pause();
}

void AudioPlayerController::stop() {
    if (!state().id) return;
    _backend->pause();
    seek(Millis(0));
}

void AudioPlayerController::setRate(double rate) {
    if (!state().id) return;
    // Written so that a rate that is not a number is refused too.
    if (!(rate >= slowestSpeed && rate <= fastestSpeed)) return;
    setState(state().withSpeed(rate));
    _backend->setSpeed(rate);
}

AudioPlayerController::Millis AudioPlayerController::position() const {
    return state().position;
}

}  // namespace vellis
