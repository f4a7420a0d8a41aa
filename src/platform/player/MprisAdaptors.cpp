#include "platform/player/MprisAdaptors.h"

#include "platform/player/MprisNowPlaying.h"

#include <algorithm>
#include <limits>

namespace vellis {
namespace {

constexpr qint64 usPerMs = 1000;
// The track id the interface reserves for "nothing loaded".
const QString noTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
const QString notePathPrefix = QStringLiteral("/app/vellis/note/");

bool isPathCharacter(char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
}

}  // namespace

MprisRootAdaptor::MprisRootAdaptor(MprisNowPlaying* owner) : QDBusAbstractAdaptor(owner) {}

QString MprisRootAdaptor::identity() const {
    return QStringLiteral("Vellis");
}

QString MprisRootAdaptor::desktopEntry() const {
    // The installed desktop entry's name without ".desktop"; the display takes the icon from it.
    return QStringLiteral("app.vellis.Vellis");
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisNowPlaying* owner) : QDBusAbstractAdaptor(owner), _owner(owner) {}

QDBusObjectPath MprisPlayerAdaptor::trackId(const QString& noteId) {
    // A path element holds only ASCII letters, digits and "_". Any other byte, "_" included, is
    // written as "_" and two hex digits, so two ids never share a track id.
    QString element;
    for (const char byte : noteId.toUtf8()) {
        if (isPathCharacter(byte)) {
            element += QLatin1Char(byte);
        } else {
            element += QStringLiteral("_%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0'));
        }
    }
    if (element.isEmpty()) element = QStringLiteral("_");
    return QDBusObjectPath(notePathPrefix + element);
}

bool MprisPlayerAdaptor::isLoaded() const {
    return _owner->controls() && _owner->state().item;
}

qint64 MprisPlayerAdaptor::durationUs() const {
    return qint64(_owner->state().duration.count()) * usPerMs;
}

QString MprisPlayerAdaptor::playbackStatus() const {
    if (!isLoaded()) return QStringLiteral("Stopped");
    return _owner->state().playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

double MprisPlayerAdaptor::rate() const {
    return _owner->state().rate;
}

void MprisPlayerAdaptor::setRate(double rate) {
    if (!isLoaded()) return;
    // A rate of 0 is a pause, in the interface's own words.
    if (rate == 0.0) {
        Pause();
        return;
    }
    _owner->controls()->setRate(rate);
}

double MprisPlayerAdaptor::minimumRate() const {
    return _owner->state().minimumRate;
}

double MprisPlayerAdaptor::maximumRate() const {
    return _owner->state().maximumRate;
}

QVariantMap MprisPlayerAdaptor::metadata() const {
    QVariantMap metadata;
    const auto& item = _owner->state().item;
    if (!isLoaded()) {
        metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(noTrack)));
        return metadata;
    }
    metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(item->id)));
    metadata.insert(QStringLiteral("xesam:title"), item->title);
    metadata.insert(QStringLiteral("xesam:album"), item->album);
    if (durationUs() > 0) metadata.insert(QStringLiteral("mpris:length"), qlonglong(durationUs()));
    if (item->artwork)
        metadata.insert(QStringLiteral("mpris:artUrl"), item->artwork->toString(QUrl::FullyEncoded));
    return metadata;
}

qlonglong MprisPlayerAdaptor::position() const {
    if (!isLoaded()) return 0;
    return std::max<qlonglong>(0, qlonglong(_owner->controls()->position().count()) * usPerMs);
}

QVariantMap MprisPlayerAdaptor::announcedProperties() const {
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Rate"), rate()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("MinimumRate"), minimumRate()},
        {QStringLiteral("MaximumRate"), maximumRate()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanPause"), canPause()},
        {QStringLiteral("CanSeek"), canSeek()},
    };
}

void MprisPlayerAdaptor::Pause() {
    if (isLoaded()) _owner->controls()->pause();
}

void MprisPlayerAdaptor::PlayPause() {
    if (isLoaded()) _owner->controls()->togglePlay();
}

void MprisPlayerAdaptor::Stop() {
    if (isLoaded()) _owner->controls()->stop();
}

void MprisPlayerAdaptor::Play() {
    if (isLoaded()) _owner->controls()->play();
}

void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    if (!isLoaded()) return;
    const qlonglong from = position();
    // Saturates rather than wraps: the offset comes from anyone on the bus.
    qlonglong target = Offset > std::numeric_limits<qlonglong>::max() - from
                           ? std::numeric_limits<qlonglong>::max()
                           : from + Offset;
    target = std::max<qlonglong>(target, 0);
    // Past the end is the next track, and without one playback stops.
    if (durationUs() > 0 && target > durationUs()) {
        _owner->controls()->stop();
        return;
    }
    _owner->controls()->seek(std::chrono::milliseconds(target / usPerMs));
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    if (!isLoaded()) return;
    // A request meant for a recording that has been replaced since is stale.
    if (TrackId != trackId(_owner->state().item->id)) return;
    if (Position < 0 || (durationUs() > 0 && Position > durationUs())) return;
    _owner->controls()->seek(std::chrono::milliseconds(Position / usPerMs));
}

}  // namespace vellis
