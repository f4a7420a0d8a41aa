#pragma once

#include "base/framework/EventLog.h"
#include "platform/player/NowPlayingSink.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace vellis {

class MprisPlayerAdaptor;

// The player on a D-Bus connection (the session bus) as an MPRIS media player: the desktop's
// now-playing display, its media keys and controls. Property changes are announced with
// PropertiesChanged; the position is only read when asked, and a jump is announced with Seeked.
//
// Without a bus, or when the bus refuses the player, start() logs that once and everything else
// goes on unseen: the player never depends on the display.
class MprisNowPlaying final : public QObject, public NowPlayingSink {
    Q_OBJECT
public:
    static constexpr const char* serviceName = "org.mpris.MediaPlayer2.vellis";
    static constexpr const char* objectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* unavailableEvent = "audio.media-controls-unavailable";

    explicit MprisNowPlaying(QDBusConnection bus, EventLog& log = EventLog::shared(),
                             QObject* parent = nullptr);
    ~MprisNowPlaying() override;

    // Puts the player on the bus under serviceName or, while another instance of the program
    // (on another data folder) holds that, under serviceName + ".instance" + the process id.
    // Only the first call does anything.
    void start();
    // The bus name the player holds; empty while it is not on a bus.
    QString busName() const { return _busName; }

    void attach(NowPlayingControls& controls) override;
    void detach(NowPlayingControls& controls) override;
    void publish(const NowPlayingState& state) override;
    void seeked(std::chrono::milliseconds position) override;

    // For the bus interfaces: what is shown and where commands go (none while detached).
    const NowPlayingState& state() const { return _state; }
    NowPlayingControls* controls() const { return _controls; }

private:
    void changeAndAnnounce(const std::function<void()>& change);
    bool claimName();
    void unavailable(const QString& reason);

    QDBusConnection _bus;
    EventLog& _log;
    MprisPlayerAdaptor* _player = nullptr;
    NowPlayingState _state;
    NowPlayingControls* _controls = nullptr;
    bool _started = false;
    bool _objectRegistered = false;
    QString _busName;
};

}  // namespace vellis
